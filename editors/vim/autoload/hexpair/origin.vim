" The origin of a listing: its first address label's value less the bytes
" before that label, in hex, modulo 2^64 as packhex counts.

" The bytes a line gives: its tokens after a label, up to a comment.
function! s:tokens_after_label(tokens) abort
  let n = 0
  for token in a:tokens
    if token[0] ==# ';'
      break
    endif
    let n += 1
  endfor
  return n
endfunction

function! hexpair#origin#of_lines(lines) abort
  let before = 0
  for line in a:lines
    let tokens = split(line, '[\x01-\x22]\+')
    if empty(tokens) || tokens[0] =~# '^[;#]'
      continue
    endif
    let label = matchlist(tokens[0], '^/\(\x\+\):\=$')
    if !empty(label)
      return s:less(label[1], before)
    endif
    let before += s:tokens_after_label(tokens[0][0] ==# '/' ? tokens[1:] : tokens)
  endfor
  return '0'
endfunction

" digits - n in hex, modulo 2^64, with no leading zeros. Vim's numbers are
" signed 64-bit, so the value is taken as two halves of 32 bits. A label
" of more than 16 digits matches no address: the origin is then 0.
function! s:less(digits, n) abort
  let digits = substitute(a:digits, '^0*', '', '')
  if len(digits) > 16
    return '0'
  endif
  let digits = repeat('0', 16 - len(digits)) . digits
  let high = str2nr(digits[0:7], 16)
  let low = str2nr(digits[8:15], 16) - a:n
  if low < 0
    let borrow = (-low + 0xFFFFFFFF) / 0x100000000
    let low += borrow * 0x100000000
    let high = and(high - borrow, 0xFFFFFFFF)
  endif
  let hex = substitute(printf('%08X%08X', high, low), '^0\+', '', '')
  return hex ==# '' ? '0' : hex
endfunction
