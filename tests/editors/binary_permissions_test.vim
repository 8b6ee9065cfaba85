" Writes that the file system refuses, run as a user that permissions hold
" for: nothing is written, and the buffer stays modified.
set noswapfile

let s:bytes = 0zB409BA09

" Wide enough for a refusal's message whole.
set columns=200

function s:edit(file) abort
  call writefile(s:bytes, a:file)
  execute 'edit' a:file
  HexpairEdit
  normal! gg0Wcw90
endfunction

" The new file beside it cannot be made: packhex says why.
function Test_a_folder_that_refuses_the_new_file()
  call mkdir('locked')
  call s:edit('locked/prog.bin')
  call setfperm('locked', 'r-xr-xr-x')
  write
  call setfperm('locked', 'rwxr-xr-x')
  call assert_equal([s:bytes, 1], [readblob('locked/prog.bin'), &modified])
  call assert_equal(['prog.bin'], readdir('locked'))
  call assert_match('^packhex: .*/locked/\.prog\.bin\.hexpair-.*: Permission denied (not written)$',
        \ split(execute('messages'), "\n")[-1])
endfunction

" A file that may not be written is not packed at all; :w! overrides only
" 'readonly'.
function Test_a_file_that_may_not_be_written()
  call s:edit('prog.bin')
  call setfperm('prog.bin', 'r--r--r--')
  write!
  call assert_equal([s:bytes, 1], [readblob('prog.bin'), &modified])
  call assert_equal(['prog.bin'], readdir('.'))
  call assert_equal('the file is not writable (not written)',
        \ split(execute('messages'), "\n")[-1])
endfunction
