" Vim syntax file for hex listings of dumphex and packhex: comments, labels,
" address labels and bytes, and whatever packhex would refuse as an error.
if exists('b:current_syntax')
  finish
endif

" A separator is any byte of code 34 or less (blank, tab, control bytes, !
" and "); a token is a run of other bytes. Where several items start at one
" place the one defined last wins, so every token is an error unless a later
" item takes it whole.
syntax match hexpairError /[^\x01-\x22]\+/
syntax match hexpairByte /0*\x\{1,2}\%([\x01-\x22]\|$\)\@=/
" A token after the first that begins with ";" starts a comment to the
" line's end; the text column of dumphex --ascii is one.
syntax match hexpairComment /;.*/ contains=hexpairText
syntax match hexpairText /|.*|$/ contained
" The first token of a line: a comment, or a label that packhex passes over.
syntax match hexpairLabel /^[\x01-\x22]*\zs\/[^\x01-\x22]*/
syntax match hexpairAddress /^[\x01-\x22]*\zs\/\x\+:\=\%([\x01-\x22]\|$\)\@=/
" An address label with text joined to it, as when the blank after the
" colon is lost: packhex --check-addresses refuses it.
syntax match hexpairJoinedLabel /^[\x01-\x22]*\zs\/\x\+:[^\x01-\x22]\+/
syntax match hexpairLineComment /^[\x01-\x22]*[;#].*/
" The byte 1Ah ends the listing: packhex reads nothing after it.
syntax match hexpairEnd /\%x1a.*/

highlight default link hexpairError Error
highlight default link hexpairJoinedLabel Error
highlight default link hexpairByte Number
highlight default link hexpairComment Comment
highlight default link hexpairLineComment Comment
highlight default link hexpairText String
highlight default link hexpairLabel Label
highlight default link hexpairAddress Constant
highlight default link hexpairEnd PreProc

let b:current_syntax = 'hexpair'
