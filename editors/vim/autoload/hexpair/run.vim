" Runs dumphex or packhex (g:hexpair_dumphex, g:hexpair_packhex name other
" builds) and gives back [status, standard output lines, standard error lines].
function! hexpair#run#program(name, args) abort
  let program = get(g:, 'hexpair_' . a:name, a:name)
  let errors = tempname()
  let command = join(map([program] + a:args, 'shellescape(v:val)'))
  let output = systemlist(command . ' 2>' . shellescape(errors))
  let status = v:shell_error
  let messages = filereadable(errors) ? readfile(errors) : []
  call delete(errors)
  return [status, output, messages]
endfunction
