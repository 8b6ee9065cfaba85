" Hex listings of dumphex and packhex are told by their content, never by
" the name alone: vim gives *.hex to Intel HEX, which stays "hex".
autocmd BufRead * call hexpair#detect#buffer()
