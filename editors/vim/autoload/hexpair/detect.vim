" Whether a buffer holds a hex listing, from its first lines.

" Lines looked at, at most: comment lines before the first data line do
" not decide, so a long header is passed over.
let s:most_lines = 100

" A byte token as packhex takes it: hex digits, leading zeros, at most FF.
let s:byte = '^0*\x\{1,2}$'

" What a line says: 'listing' (a data line, or an address-label line, whose
" first tokens are bytes), 'foreign' (a line no listing holds) or '' (a
" comment, an empty line, a label alone, bytes followed by a bad token).
function! hexpair#detect#line(line) abort
  " hexdump -C: an offset of seven digits or more and two blanks. Other
  " tools' listings are theirs; packhex --from reads them back.
  if a:line =~# '^\x\{7,}  \x\x\%( \|$\)'
    return 'foreign'
  endif
  let tokens = split(a:line, '[\x01-\x22]\+')
  if empty(tokens) || tokens[0] =~# '^[;#]'
    return ''
  endif
  if tokens[0][0] ==# '/'
    call remove(tokens, 0)
    if empty(tokens)
      return ''
    endif
  elseif tokens[0] !~# s:byte
    return 'foreign'
  endif
  if tokens[0] =~# s:byte
        \ && (len(tokens) == 1 || tokens[1] =~# s:byte || tokens[1][0] ==# ';')
    return 'listing'
  endif
  return ''
endfunction

" The first tokens are all that count: a long line is cut before the split.
function! hexpair#detect#is_listing(lines) abort
  for line in a:lines
    let kind = hexpair#detect#line(strpart(line, 0, 200))
    if kind !=# ''
      return kind ==# 'listing'
    endif
  endfor
  return 0
endfunction

" Sets the filetype for a listing. Vim's "hex" (Intel HEX, by the name) is
" overridden; any other filetype found by the name stays, and a guess such
" as "conf" for lines that begin with "#" gives way, as setf lets it.
function! hexpair#detect#buffer() abort
  if !hexpair#detect#is_listing(getline(1, s:most_lines))
    return
  endif
  if &filetype ==# 'hex'
    setlocal filetype=hexpair
  else
    setfiletype hexpair
  endif
endfunction
