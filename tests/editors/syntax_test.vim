" The syntax groups of a listing: what packhex would refuse is an error as
" soon as it is typed.

" [line, token, its group]: the group under each character of the token's
" first place in the line.
let s:cases = [
      \ ['41 42 4Z 44', '4Z', 'hexpairError'],
      \ ['41 100', '100', 'hexpairError'],
      \ ['41 # 42', '#', 'hexpairError'],
      \ ['41 /x 42', '/x', 'hexpairError'],
      \ ['41;x 42', '41;x', 'hexpairError'],
      \ ["\t41\t\x01G", 'G', 'hexpairError'],
      \ ['/0102:ba 09', '/0102:ba', 'hexpairJoinedLabel'],
      \ ['/0102::', '/0102::', 'hexpairJoinedLabel'],
      \ ['41 0041 7 ff', '0041', 'hexpairByte'],
      \ ['41 0041 7 ff', 'ff', 'hexpairByte'],
      \ ['41"42!43', '43', 'hexpairByte'],
      \ ['/0100: B4 09', '/0100:', 'hexpairAddress'],
      \ ['/0100: B4 09', '09', 'hexpairByte'],
      \ ['/0100', '/0100', 'hexpairAddress'],
      \ ['/add_loop: 41', '/add_loop:', 'hexpairLabel'],
      \ ['  /0102x 41', '/0102x', 'hexpairLabel'],
      \ ['; 4Z # / all comment', '4Z', 'hexpairLineComment'],
      \ ['  # a comment line', '# a', 'hexpairLineComment'],
      \ ['B4 09 ; mov ah,9', '; mov', 'hexpairComment'],
      \ ['48 69 ; |Hi|', '|Hi|', 'hexpairText'],
      \ ["41\x1a 4Z", '4Z', 'hexpairEnd'],
      \ ]

function Test_groups_under_tokens()
  edit listing.hex
  setlocal filetype=hexpair
  call setline(1, map(copy(s:cases), 'v:val[0]'))
  for [line, token, group] in s:cases
    let lnum = index(getline(1, '$'), line) + 1
    let start = stridx(line, token)
    let groups = map(range(start + 1, start + len(token)),
          \ 'synIDattr(synID(lnum, v:val, 1), "name")')
    call assert_equal(repeat([group], len(token)), groups, line)
  endfor
endfunction

" Every error group is shown as an error.
function Test_errors_are_highlighted_as_errors()
  edit listing.hex
  setlocal filetype=hexpair
  call setline(1, ['41 4Z', '/0102:ba 09'])
  call assert_equal('Error', synIDattr(synIDtrans(synID(1, 4, 1)), 'name'))
  call assert_equal('Error', synIDattr(synIDtrans(synID(2, 1, 1)), 'name'))
endfunction
