" Vim compiler file: packhex checks the listing, address labels included,
" and writes nothing; :make puts the quickfix entry on the bad token.
if exists('current_compiler')
  finish
endif
let current_compiler = 'packhex'
if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

" The shell takes the origin from $HEXPAIR_ORIGIN, which is read from the
" listing again at each :make: vim has put makeprg into the command by then.
" :set would put in the variable's value if it had one.
unlet! $HEXPAIR_ORIGIN
execute 'CompilerSet makeprg=' . escape(hexpair#compiler#makeprg(), ' \|"')
CompilerSet errorformat=%f:%l:%c:\ error:\ %m

augroup hexpair_compiler
  autocmd!
  autocmd QuickFixCmdPre make,lmake call hexpair#compiler#before_make()
augroup END
