" The makeprg of :compiler packhex, and its origin: the address of the
" listing's first byte as its first address label gives it.

" The program, quoted for the shell only where it needs it, so that the
" usual makeprg reads as it is typed.
function! hexpair#compiler#program(name) abort
  let program = get(g:, 'hexpair_' . a:name, a:name)
  return program =~# '^[[:alnum:]/._+-]\+$' ? program : shellescape(program)
endfunction

function! hexpair#compiler#makeprg() abort
  return hexpair#compiler#program('packhex')
        \ . ' -q --check-addresses --origin=$HEXPAIR_ORIGIN %:S /dev/null'
endfunction

" Before :make with this compiler's makeprg: the origin of the current
" buffer's listing, for the shell.
function! hexpair#compiler#before_make() abort
  if &makeprg =~# ' --origin=\$HEXPAIR_ORIGIN '
    let $HEXPAIR_ORIGIN = hexpair#origin#of_lines(getline(1, '$'))
  endif
endfunction
