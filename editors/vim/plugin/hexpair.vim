" hexpair: a binary file edited as its hex listing (dumphex), written back
" by packhex only when no byte slipped; see :help hexpair.
if exists('g:loaded_hexpair')
  finish
endif
let g:loaded_hexpair = 1

command! -bar -nargs=? HexpairEdit call hexpair#binary#edit(<q-args>)
command! -bar HexpairRefresh call hexpair#binary#refresh()

" The files of g:hexpair_binary_files (e.g. '*.bin,*.com') are read as
" binary and shown as listings, as vim's help does for xxd with *.bin.
if get(g:, 'hexpair_binary_files', '') !=# ''
  augroup hexpair_binary_files
    autocmd!
    execute 'autocmd BufReadPre' g:hexpair_binary_files 'setlocal binary'
    execute 'autocmd BufReadPost' g:hexpair_binary_files
          \ 'if &binary | call hexpair#binary#show() | endif'
  augroup END
endif
