" Runs every Test_ function of one test file ($HEXPAIR_VIM_TEST), each in a
" new folder with no buffer, quickfix list or message left from the one
" before; writes the failures and the counts to $HEXPAIR_VIM_REPORT and
" quits with status 1 when one failed.
let s:report = []
let s:passed = 0
let s:failed = 0
let s:home = getcwd()
execute 'source' fnameescape($HEXPAIR_VIM_TEST)

let s:tests = map(split(execute('function /^Test_'), "\n"),
      \ 'matchstr(v:val, ''\<Test_\w\+'')')
for s:test in sort(s:tests)
  let s:folder = tempname()
  call mkdir(s:folder)
  execute 'cd' fnameescape(s:folder)
  let v:errors = []
  try
    call call(s:test, [])
  catch
    call add(v:errors, v:exception . ' at ' . v:throwpoint)
  endtry
  silent! %bwipeout!
  call setqflist([], 'f')
  messages clear
  execute 'cd' fnameescape(s:home)
  call delete(s:folder, 'rf')
  if empty(v:errors)
    let s:passed += 1
  else
    let s:failed += 1
    call add(s:report, 'FAIL ' . s:test)
    call extend(s:report, map(copy(v:errors),
          \ '"  " . substitute(v:val, ''^.*\.\.function \w\+ '', "", "")'))
  endif
endfor
call add(s:report, printf('%d passed, %d failed', s:passed, s:failed))
call writefile(s:report, $HEXPAIR_VIM_REPORT)
if s:failed || s:passed == 0
  cquit
endif
qall!
