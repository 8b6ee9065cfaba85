" The filetype of a file comes from its content: a listing is "hexpair",
" whatever its name; Intel HEX and other text keep theirs.

" [name, lines, filetype]: "-" for any but hexpair
let s:cases = [
      \ ['dump.hex', ['/0000: B4 09 BA 09 01 CD 21 CD 20 48 65 6C 6C 6F 20 66 ',
      \               '/0010:'], 'hexpair'],
      \ ['ascii.hex', ['/0100: 48 65 6C 6C 6F 0D 0A 24 ; |Hello..$|', '/0108:'], 'hexpair'],
      \ ['unlabelled', ['B4 09 BA 09 01 CD 21 CD ', '20 48 65 6C 6C 6F 20 66 '], 'hexpair'],
      \ ['header.hex', ['; a header', '# of comment lines', '', 'b4 9 0ba'], 'hexpair'],
      \ ['hash', ['# a title, as conf files begin', '41 42'], 'hexpair'],
      \ ['named', ['/start: 41 42'], 'hexpair'],
      \ ['bad-further-on', ['41 42 4Z 43', 'ZZ'], 'hexpair'],
      \ ['bad-on-a-label-line', ['/0000: 41 ZZ', '/0002: 42 43', 'text'], 'hexpair'],
      \ ['intel.hex', [':10010000214601360121470136007EFE09D2190140',
      \                ':00000001FF'], 'hex'],
      \ ['notes.txt', ['41 42 43'], 'text'],
      \ ['settings', ['; comment', '[section]', 'key=41'], '-'],
      \ ['run', ['#!/bin/sh', 'echo 41 42'], 'sh'],
      \ ['comments', ['; only', '# comments'], '-'],
      \ ['prose', ['10 green bottles', 'hanging on the wall'], '-'],
      \ ['over-ff', ['100 200', '41 42'], '-'],
      \ ['xxd.txt', ['00000000: 4865 6c6c 6f2c 2077 6f72 6c64 2120 3031  Hello, world! 01'], '-'],
      \ ['xxd-p.txt', ['48656c6c6f2c20776f726c64212030313233343536373839616263646566'], '-'],
      \ ['hexdump.txt', ['00000000  48 65 6c 6c 6f 2c 20 77  6f 72 6c 64 21 20 30 31  |Hello, world! 01|',
      \                  '00000010'], '-'],
      \ ['hexdump-cut.txt', ['00000000  48 65 6c 6c 6f 2c 20 77  6f 72 6c 64 21 20 30 31'], '-'],
      \ ['padded-bytes', ['00000041 00000042', '00000043'], 'hexpair'],
      \ ]

function Test_filetype_by_content()
  for [name, lines, filetype] in s:cases
    call writefile(lines, name)
    execute 'edit' name
    if filetype ==# '-'
      call assert_notequal('hexpair', &filetype, name)
    else
      call assert_equal(filetype, &filetype, name)
    endif
    bwipeout!
  endfor
endfunction

" dumphex's own listing, CR LF line ends and all.
function Test_a_dump_with_cr_lf_is_a_listing()
  call writefile(0z48656C6C6F0D0A24, 'prog.com')
  call system(shellescape(g:hexpair_dumphex) . ' -q --addresses prog.com prog.hex')
  edit prog.hex
  call assert_equal(['dos', 'hexpair'], [&fileformat, &filetype])
endfunction
