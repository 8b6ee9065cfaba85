" Vim compiler file: packhex checks the listing, address labels included,
" and writes nothing; :make puts the quickfix entry on the bad token.
if exists('current_compiler')
  finish
endif
let current_compiler = 'packhex'
if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

execute 'CompilerSet makeprg=' . escape(hexpair#compiler#makeprg(), ' \|"')
CompilerSet errorformat=%f:%l:%c:\ error:\ %m
