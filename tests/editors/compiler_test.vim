" :compiler packhex: the check as makeprg, and :make's quickfix entry on
" the bad token; packhex takes the origin from the first address label.

" The output of :make goes to the quickfix list alone, not to the screen.
set shellpipe=>%s\ 2>&1

function s:make(lines) abort
  call writefile(a:lines, 'listing.hex')
  edit! listing.hex
  compiler packhex
  silent make!
  return map(getqflist(), '[bufname(v:val.bufnr), v:val.lnum, v:val.col, v:val.text]')
endfunction

function Test_compiler_sets_makeprg_and_errorformat()
  edit listing.hex
  compiler packhex
  call assert_equal(g:hexpair_packhex
        \ . ' -q --check-addresses %:S /dev/null', &l:makeprg)
  call assert_equal('%f:%l:%c: error: %m', &l:errorformat)
  call assert_equal('packhex', b:current_compiler)
endfunction

" [lines, quickfix entries]; a tab counts one column; a listing whose first
" address label comes before any byte starts there, one with bytes before
" it at 0; after an end label a lower label goes back, a higher one leaves
" a gap that a check without --fill refuses.
let s:cases = [
      \ [['41 42', "\t43  4Z 44"],
      \  [['listing.hex', 2, 6, 'invalid token "4Z": not a hex digit']]],
      \ [['; header', '41 100'],
      \  [['listing.hex', 2, 4, 'invalid token "100": value over FF']]],
      \ [['/0100: B4 09 BA', '/0102: 09'],
      \  [['listing.hex', 2, 1, 'address label "/0102:" but the line starts at 0103']]],
      \ [['/0100: B4 09 BA', '/0103: 09', '/0104:'], []],
      \ [['/0100: B4 09', '/0102:ba 09'],
      \  [['listing.hex', 2, 1, 'address label "/0102:ba" has text joined to it']]],
      \ [['B4 09 ; two bytes before the first label', '/0002: BA 09', '/0004:'], []],
      \ [['B4 09', '/0102: BA 09', '/0104:'],
      \  [['listing.hex', 2, 1, 'address label "/0102:" but the line starts at 0002']]],
      \ [['/0100: B4 09', '/0102:', '/0080: BA'],
      \  [['listing.hex', 3, 1, 'address label "/0080:" goes back before 0102']]],
      \ [['/0100: B4 09', '/0102:', '; the signature', '/01FE: 55 AA'],
      \  [['listing.hex', 4, 1, 'address label "/01FE:" leaves a gap of 00FC bytes after 0102; give --fill to fill it']]],
      \ [['/start: B4 09', '/0002: BA', '/0104:'],
      \  [['listing.hex', 3, 1, 'address label "/0104:" but the line starts at 0003']]],
      \ [['41 42', '/0000: 43', '/0000:'],
      \  [['listing.hex', 2, 1, 'address label "/0000:" but the line starts at 0002']]],
      \ ]

function Test_make_puts_the_entry_on_the_token()
  for [lines, entries] in s:cases
    call assert_equal(entries, s:make(lines), string(lines))
  endfor
endfunction

" The origin follows the listing from one :make to the next.
function Test_origin_is_read_again_at_each_make()
  call assert_equal([], s:make(['/0100: B4 09', '/0102: BA']))
  call setline(1, ['/0200: B4 09', '/0202: BA'])
  write
  silent make!
  call assert_equal([], getqflist())
  call setline(1, ['/0200: B4 09', '/0201: BA'])
  write
  silent make!
  call assert_equal(1, len(getqflist()))
endfunction

" :compiler! sets the global options, which :make follows too.
function Test_global_compiler()
  call writefile(['/0100: B4 09', '/0102: BA', '/0104:'], 'listing.hex')
  edit listing.hex
  compiler! packhex
  call assert_equal('', &l:makeprg)
  silent make!
  call assert_equal(1, len(getqflist()))
  call assert_equal('address label "/0104:" but the line starts at 0103',
        \ getqflist()[0].text)
endfunction
