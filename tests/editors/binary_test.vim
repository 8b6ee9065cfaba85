" :HexpairEdit, :w, :w!, :w FILE, :HexpairRefresh and the files of
" g:hexpair_binary_files: a binary edited as its listing, written only when
" no byte slipped.

" 36 bytes: two whole lines and a short one.
set noswapfile
" Wide enough for a refusal's message whole.
set columns=200

let s:bytes = 0zB409BA0901CD21CD2048656C6C6F2066726F6D207468652064756D70210D0A24.00FF7E41
let s:listing = [
      \ '/0000: B4 09 BA 09 01 CD 21 CD 20 48 65 6C 6C 6F 20 66 ; |......!. Hello f|',
      \ '/0010: 72 6F 6D 20 74 68 65 20 64 75 6D 70 21 0D 0A 24 ; |rom the dump!..$|',
      \ '/0020: 00 FF 7E 41                                     ; |..~A|',
      \ '/0024:']

function s:edit_binary() abort
  call writefile(s:bytes, 'prog.bin')
  edit prog.bin
  HexpairEdit
endfunction

function s:messages() abort
  return split(execute('messages'), "\n")
endfunction

" The one line a refused write says, narrower than the screen so that no
" prompt waits, and no trace of an error in a script.
function s:assert_said_once(pattern) abort
  let said = s:messages()
  let lines = filter(copy(said), 'v:val =~# a:pattern')
  call assert_equal(1, len(lines), string(said))
  call assert_true(strdisplaywidth(get(lines, 0, '')) < &columns, string(lines))
  call assert_equal([], filter(copy(said), 'v:val =~# "Error detected"'))
endfunction

function s:quickfix() abort
  return map(getqflist(), '[v:val.bufnr, v:val.lnum, v:val.col]')
endfunction

function Test_edit_shows_the_listing()
  call s:edit_binary()
  call assert_equal(s:listing, getline(1, '$'))
  call assert_equal(['hexpair', 0], [&filetype, &modified])
endfunction

" A byte changed in normal mode is written in place: the mode, a hard link
" and the buffer as the user left it, a comment included, all stay.
function Test_a_changed_byte_is_written_in_place()
  call s:edit_binary()
  call setfperm('prog.bin', 'rw-r-----')
  call system('ln prog.bin link.bin')
  call assert_equal(0, v:shell_error)
  normal! 2G0WWcw4F
  call setline(1, getline(1) . ' mov ah,9')
  let edited = getline(1, '$')
  write
  let expected = copy(s:bytes)
  let expected[0x11] = 0x4F
  call assert_equal(expected, readblob('prog.bin'))
  call assert_equal(expected, readblob('link.bin'))
  call assert_equal('rw-r-----', getfperm('prog.bin'))
  call assert_equal([edited, 0], [getline(1, '$'), &modified])
  call assert_equal(['link.bin', 'prog.bin'], sort(readdir('.')))
  call assert_match('^"prog.bin" 36B written$', s:messages()[-1])
endfunction

" A symbolic link is written through and stays a link.
function Test_a_link_is_written_through()
  call writefile(s:bytes, 'prog.bin')
  call system('ln -s prog.bin link.bin')
  call assert_equal(0, v:shell_error)
  edit link.bin
  HexpairEdit
  normal! gg0Wcw90
  write
  call assert_equal('link', getftype('link.bin'))
  call assert_equal(0z90, readblob('prog.bin')[0:0])
endfunction

" [what, the edit, the line of the quickfix entry]: a token lost or added
" moves the next address label, the end label after the last line.
let s:slips = [
      \ ['a token deleted on a middle line', '2G0WdW', 3],
      \ ['a token deleted on the last line', '3G0WdW', 4],
      \ ['a token added on the first line', '1G0Wi00 ', 2],
      \ ]

function Test_a_slipped_byte_is_not_written()
  for [what, edit, line] in s:slips
    call s:edit_binary()
    execute 'normal!' edit
    let edited = getline(1, '$')
    write
    call assert_equal(s:bytes, readblob('prog.bin'), what)
    call assert_equal([edited, 1], [getline(1, '$'), &modified], what)
    call assert_equal([[bufnr(''), line, 1]], s:quickfix(), what)
    call assert_equal([line, 1], [line('.'), col('.')], what)
    call assert_match('^address label "/00[0-9A-F]\+:" but the line starts at 00[0-9A-F]\+$',
          \ get(getqflist(), 0, {'text': ''}).text, what)
    call s:assert_said_once('^address label "/00.* (not written, line ' . line
          \ . ', column 1)$')
    call assert_equal(['prog.bin'], readdir('.'), what)
    " :wq does not quit: the write failed (a vim that quits here ends the
    " run before its report, which fails too).
    if &modified
      silent! wq
      call assert_equal('prog.bin', bufname(''), what)
    endif
    %bwipeout!
    messages clear
  endfor
endfunction

" The message fits the line, so that no prompt waits, with the reason
" first: on a wide screen whole; on one of 80 columns with the ruler and
" showcmd without the place (the cursor is there), and narrower still with
" the reason cut, but never without "(not written)".
function Test_a_refusal_fits_the_command_line()
  let said = {}
  " Vim keeps 18 columns for the ruler and 11 for showcmd.
  for [columns, room] in [[200, 199], [100, 100 - 18 - 11], [80, 80 - 18 - 11]]
    let &columns = columns
    set ruler showcmd
    call s:edit_binary()
    normal! 2G0WdW
    write
    let said[columns] = s:messages()[-1]
    call assert_true(strdisplaywidth(said[columns]) <= room, said[columns])
    %bwipeout!
    messages clear
  endfor
  set columns=200 noruler noshowcmd
  let reason = 'address label "/0020:" but the line starts at 001F'
  call assert_equal(reason . ' (not written, line 3, column 1)', said[200])
  call assert_equal(reason . ' (not written)', said[100])
  call assert_equal(strpart(reason, 0, 51 - 14 - 3) . '... (not written)',
        \ said[80])
endfunction

" A bad token is refused at its column, with or without the check.
function Test_a_bad_token_is_not_written()
  for command in ['write', 'write!']
    call s:edit_binary()
    normal! 2G0WWcw4Z
    execute command
    call assert_equal(s:bytes, readblob('prog.bin'), command)
    call assert_equal([[bufnr(''), 2, 11]], s:quickfix(), command)
    call s:assert_said_once('^invalid token "4Z": not a hex digit (not written, line 2, column 11)$')
    %bwipeout!
    messages clear
  endfor
endfunction

" After a refused write is put right, the next one writes and empties the
" quickfix list.
function Test_a_write_after_the_fix()
  call s:edit_binary()
  normal! 2G0WdW
  write
  normal! 2G0WP
  write
  call assert_equal([s:bytes, 0, []], [readblob('prog.bin'), &modified, getqflist()])
endfunction

" The listing after 90 is put before the first byte, renumbered.
let s:renumbered = [
      \ '/0000: 90 B4 09 BA 09 01 CD 21 CD 20 48 65 6C 6C 6F 20 ; |.......!. Hello |',
      \ '/0010: 66 72 6F 6D 20 74 68 65 20 64 75 6D 70 21 0D 0A ; |from the dump!..|',
      \ '/0020: 24 00 FF 7E 41                                  ; |$..~A|',
      \ '/0025:']

" :w! writes a byte inserted on purpose and shows the listing renumbered;
" the renumbering can be undone.
function Test_bang_writes_without_the_check_and_renumbers()
  call s:edit_binary()
  normal! 1G0Wi90 
  let edited = getline(1, '$')
  write!
  call assert_equal(0z90 + s:bytes, readblob('prog.bin'))
  call assert_equal([s:renumbered, 0], [getline(1, '$'), &modified])
  call assert_equal(['prog.bin'], readdir('.'))
  undo
  call assert_equal(edited, getline(1, '$'))
endfunction

function Test_refresh_renumbers_and_writes_nothing()
  call s:edit_binary()
  normal! 1G0Wi90 
  HexpairRefresh
  call assert_equal([s:renumbered, 1], [getline(1, '$'), &modified])
  call assert_equal(s:bytes, readblob('prog.bin'))
endfunction

" :w FILE packs into that file, checked; the buffer goes on editing its
" own, which stays as it was, and stays modified.
function Test_write_to_another_file()
  call s:edit_binary()
  normal! gg0Wcw90
  write copy.bin
  call assert_equal(0z90 + s:bytes[1:], readblob('copy.bin'))
  call assert_equal(s:bytes, readblob('prog.bin'))
  call assert_equal(['prog.bin', 1], [bufname(''), &modified])
  normal! 2G0WdW
  write other.bin
  call assert_false(filereadable('other.bin'))
  call assert_equal([[bufnr(''), 3, 1]], s:quickfix())
  call s:assert_said_once(' ("other.bin" not written, line 3, column 1)$')
endfunction

" The addresses count from the origin given, and so does the check.
function Test_edit_from_an_origin()
  call s:edit_binary()
  HexpairEdit 0x100
  call assert_equal('/0100: B4 09', getline(1)[0:11])
  call assert_equal('/0124:', getline('$'))
  normal! gg0Wcw90
  write
  call assert_equal(0z90 + s:bytes[1:], readblob('prog.bin'))
endfunction

" A file that is not there yet starts as its end label.
function Test_edit_a_new_file()
  edit new.bin
  HexpairEdit
  call assert_equal(['/0000:'], getline(1, '$'))
  call setline(1, ['/0000: 41 42', '/0002:'])
  write
  call assert_equal(0z4142, readblob('new.bin'))
endfunction

" What :HexpairEdit refuses leaves the buffer as it is.
function Test_edit_refusals()
  call writefile(['some text'], 'notes')
  edit notes
  call setline(1, 'changed')
  HexpairEdit
  call assert_equal(['changed'], getline(1, '$'))
  call assert_match('has changes', s:messages()[-1])
  edit! notes
  HexpairEdit xyz
  call assert_equal(['some text'], getline(1, '$'))
  call assert_match('origin', s:messages()[-1])
endfunction

" :e! shows the file afresh from the disk.
function Test_edit_again_shows_the_file()
  call s:edit_binary()
  normal! 2G0WdW
  edit!
  call assert_equal([s:listing, 0], [getline(1, '$'), &modified])
endfunction

" A part of the listing is not written.
function Test_a_part_is_not_written()
  call s:edit_binary()
  1,2write part.bin
  call assert_false(filereadable('part.bin'))
  call assert_match('whole listing', s:messages()[-1])
endfunction

" The files of g:hexpair_binary_files open as listings, others as before.
function Test_binary_files_pattern()
  let g:hexpair_binary_files = '*.bin'
  unlet g:loaded_hexpair
  runtime plugin/hexpair.vim
  call writefile(s:bytes, 'prog.bin')
  call writefile(s:bytes, 'prog.dat')
  edit prog.bin
  call assert_equal([s:listing, 1, 'hexpair'], [getline(1, '$'), &binary, &filetype])
  normal! gg0Wcw90
  write
  call assert_equal(0z90 + s:bytes[1:], readblob('prog.bin'))
  edit prog.dat
  call assert_equal(0, &binary)
  call assert_notequal(s:listing[0], getline(1))
  autocmd! hexpair_binary_files
  unlet g:hexpair_binary_files
endfunction

" The end label is required: a buffer whose last line with bytes or a
" label is no address label is not written, with or without the check; a
" comment after it or below it is no matter.
function Test_a_listing_without_its_end_label_is_not_written()
  for [what, edit, command] in [
        \ ['dG from the second line', '2GdG', 'write'],
        \ ['the end label deleted', 'Gdd', 'write'],
        \ ['the end label deleted, :w!', 'Gdd', 'write!'],
        \ ['bytes after the end label', 'Go41', 'write'],
        \ ]
    call s:edit_binary()
    execute 'normal!' edit
    execute command
    call assert_equal([s:bytes, 1], [readblob('prog.bin'), &modified], what)
    call s:assert_said_once('^the end label is gone: .* (not written)$')
    call assert_equal(['prog.bin'], readdir('.'), what)
    %bwipeout!
    messages clear
  endfor
  call s:edit_binary()
  call setline('$', '/0024: ; the end')
  call append('$', ['; nothing after it', ''])
  write
  call assert_equal([s:bytes, 0], [readblob('prog.bin'), &modified])
endfunction

" A file changed on disk since it was read (its size, or its time alone)
" is written over only after the question vim asks, answered "y"; "n"
" writes nothing. :w! asks nothing.
function Test_a_file_changed_on_disk_is_not_overwritten_unasked()
  for [what, change] in [
        \ ['its size', 'call writefile(0z00, "prog.bin")'],
        \ ['its time', 'call system("touch -d 2001-02-03 prog.bin")'],
        \ ]
    call s:edit_binary()
    normal! gg0Wcw90
    execute change
    let changed = readblob('prog.bin')
    call feedkeys('n', 't')
    write
    call assert_equal([changed, 1], [readblob('prog.bin'), &modified], what)
    call assert_match('^the file has changed since it was read; :w! writes over it (not written)$',
          \ s:messages()[-1], what)
    call assert_true(index(s:messages(),
          \ 'WARNING: The file has been changed since reading it!!!') >= 0, what)
    call feedkeys('y', 't')
    write
    call assert_equal([0z90 + s:bytes[1:], 0], [readblob('prog.bin'), &modified], what)
    " Written by the plugin, the file is as read again: no question.
    normal! gg0Wcw91
    write
    call assert_equal(0z91 + s:bytes[1:], readblob('prog.bin'), what)
    %bwipeout!
    messages clear
  endfor
  call s:edit_binary()
  call writefile(0z00, 'prog.bin')
  normal! gg0Wcw90
  write!
  call assert_equal([0z90 + s:bytes[1:], 0], [readblob('prog.bin'), &modified])
endfunction

" A file of one link is replaced by packhex: its mode stays, and no file is
" left beside it.
function Test_a_file_of_one_link_is_replaced_with_its_mode()
  call s:edit_binary()
  call setfperm('prog.bin', 'rw-r-----')
  normal! gg0Wcw90
  write
  call assert_equal(0z90 + s:bytes[1:], readblob('prog.bin'))
  call assert_equal('rw-r-----', getfperm('prog.bin'))
  call assert_equal(['prog.bin'], readdir('.'))
endfunction

" An Intel HEX file, told by its content, is edited as the listing of its
" image and written back as Intel HEX, its CR LF line ends kept; the start
" address stays.
function Test_an_intel_hex_file_is_edited_as_its_image()
  call writefile([":0300300002337A1E\r", ":0400000508000131BD\r",
        \ ":00000001FF\r"], 'fw.hex')
  edit fw.hex
  HexpairEdit
  call assert_equal([';@start 08000131',
        \ '/0030: 02 33 7A ' . repeat(' ', 39) . '; |.3z|', '/0033:'],
        \ getline(1, '$'))
  normal! 2G0Wwcw34
  write
  call assert_equal([":03003000023" . "47A1D\r", ":0400000508000131BD\r",
        \ ":00000001FF\r", ''], readfile('fw.hex', 'b'))
  call assert_equal(0, &modified)
  call assert_equal(['fw.hex'], readdir('.'))
  " A byte lost moves the end label: not written.
  normal! 2G0WWdw
  write
  call assert_equal(":03003000023" . "47A1D\r", readfile('fw.hex', 'b')[0])
  call assert_equal(1, &modified)
  call assert_equal([[bufnr(''), 3, 1]], s:quickfix())
endfunction

" S-records, LF line ends: the header stays, and :HexpairEdit takes no
" origin for an image.
function Test_an_srec_file_is_edited_as_its_image()
  call writefile(['S006000068692107', 'S106010041424332', 'S5030001FB',
        \ 'S9030000FC'], 'fw.srec')
  edit fw.srec
  HexpairEdit 100
  call assert_equal('S006000068692107', getline(1))
  HexpairEdit
  call assert_equal([';@header "hi!"',
        \ '/0100: 41 42 43 ' . repeat(' ', 39) . '; |ABC|', '/0103:'],
        \ getline(1, '$'))
  normal! 2G0Wcw61
  write
  call assert_equal(['S006000068692107', 'S1060100614243' . '12',
        \ 'S5030001FB', 'S9030000FC', ''], readfile('fw.srec', 'b'))
endfunction
