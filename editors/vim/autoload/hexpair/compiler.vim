" The makeprg of :compiler packhex: packhex takes the origin of a listing
" from its first address label itself.

" The program, quoted for the shell only where it needs it, so that the
" usual makeprg reads as it is typed.
function! hexpair#compiler#program(name) abort
  let program = get(g:, 'hexpair_' . a:name, a:name)
  return program =~# '^[[:alnum:]/._+-]\+$' ? program : shellescape(program)
endfunction

function! hexpair#compiler#makeprg() abort
  return hexpair#compiler#program('packhex')
        \ . ' -q --check-addresses %:S /dev/null'
endfunction
