" A binary file edited as its listing: shown by dumphex, written back by
" packhex, into a new file beside it first, so that no write is half done,
" and then over the file, which packhex replaces whole where it can. An
" Intel HEX or S-record file, told by its content, is edited as the
" listing of its image and written back in its own format.

" One line that leaves room for the ruler and showcmd, so that no prompt
" waits: what matters comes first, and the end is cut (the quickfix list
" holds packhex's message whole).
function! s:say_error(message) abort
  let message = a:message
  if strdisplaywidth(message) > v:echospace
    let message = strcharpart(message, 0, v:echospace - 3) . '...'
  endif
  echohl ErrorMsg
  echomsg message
  echohl None
endfunction

" A refusal in one line: the reason first, then what it meant and where,
" as '(not written, line 3, column 1)'. Where the line has no room, the
" place goes first (the cursor stands there), then the reason is cut; what
" it meant always shows.
function! s:say_refused(file, what, reason, ...) abort
  let tail = ' (' . s:named(a:file) . a:what . (a:0 ? ', ' . a:1 : '') . ')'
  if strdisplaywidth(a:reason . tail) > v:echospace
    let tail = ' (' . s:named(a:file) . a:what . ')'
  endif
  let reason = a:reason
  let room = v:echospace - strdisplaywidth(tail)
  if strdisplaywidth(reason) > room
    let reason = strcharpart(reason, 0, max([room - 3, 0])) . '...'
  endif
  call s:say_error(reason . tail)
endfunction

" What a file holds, told by its first line that is not empty: 'ihex'
" for an Intel HEX record, 'srec' for an S-record, else 'binary'; and
" whether its lines end with CR LF.
function! s:format_of(file) abort
  for line in filereadable(a:file) ? readfile(a:file, 'b', 8) : []
    if line =~# '^\r\=$'
      continue
    endif
    let crlf = line =~# '\r$'
    if line =~# '^:\x\{10,}\r\=$'
      return ['ihex', crlf]
    elseif line =~# '^S[0-9]\x\{6,}\r\=$'
      return ['srec', crlf]
    endif
    break
  endfor
  return ['binary', 0]
endfunction

" dumphex's listing of a file: its addresses, its bytes as text, LF line
" ends and no filler on the last line, so that it packs back byte for byte;
" an image's at its own addresses.
function! s:dump(file, origin) abort
  let format = get(b:, 'hexpair_format', 'binary')
  let from = format ==# 'binary'
        \ ? ['--addresses', '--exact', '--origin=' . a:origin]
        \ : ['--from=' . format]
  return hexpair#run#program('dumphex', ['-q', '--buffered'] + from + ['--ascii', '--lf',
        \ '--', a:file, '-'])
endfunction

" packhex's options for the buffer's file: an image's records in its own
" format and line ends.
function! s:image_options() abort
  let format = get(b:, 'hexpair_format', 'binary')
  if format ==# 'binary'
    return []
  endif
  return ['--to=' . format] + (get(b:, 'hexpair_crlf', 1) ? [] : ['--lf'])
endfunction

" :HexpairEdit [ORIGIN]: the current buffer's file as a listing, its
" addresses counted from ORIGIN (hex, default 0).
function! hexpair#binary#edit(origin) abort
  if expand('%') ==# ''
    return s:say_error('hexpair: the buffer has no file name')
  endif
  if &modified
    return s:say_error('hexpair: the buffer has changes: write or undo them first')
  endif
  if a:origin !=# '' && a:origin !~# '^\%(0[xX]\)\=\x\+$'
    return s:say_error('hexpair: the origin is hex digits, with 0x or without: ' . a:origin)
  endif
  let b:hexpair_origin = a:origin ==# '' ? '0' : substitute(a:origin, '^0[xX]', '', '')
  let [b:hexpair_format, b:hexpair_crlf] = s:format_of(expand('%:p'))
  if b:hexpair_format !=# 'binary' && a:origin !=# ''
    return s:say_error('hexpair: an image has addresses of its own: no origin')
  endif
  call hexpair#binary#show()
endfunction

" Shows the file as it is on disk (a new file as an empty one) and takes
" over the buffer's writes and reads.
function! hexpair#binary#show() abort
  let file = expand('%:p')
  let b:hexpair_origin = get(b:, 'hexpair_origin', '0')
  if !exists('b:hexpair_format')
    let [b:hexpair_format, b:hexpair_crlf] = s:format_of(file)
  endif
  let undolevels = &undolevels
  setlocal undolevels=-1
  let shown = s:show_dump(filereadable(file) ? file : '/dev/null')
  let &l:undolevels = undolevels
  if !shown
    return
  endif
  call s:note_stamp(file)
  setlocal nomodified
  if &filetype !=# 'hexpair'
    setlocal filetype=hexpair
  endif
  augroup hexpair_buffer
    autocmd! * <buffer>
    autocmd BufWriteCmd <buffer> call hexpair#binary#write(expand('<afile>'), v:cmdbang)
    autocmd FileWriteCmd,FileAppendCmd <buffer>
          \ call s:say_error('hexpair: only the whole listing is written, to a file of its own')
    autocmd BufReadCmd <buffer> call hexpair#binary#show()
  augroup END
endfunction

" Puts the listing of a file in place of the buffer's lines, the cursor
" where it was; false when dumphex refused.
function! s:show_dump(file) abort
  let [status, lines, errors] = s:dump(a:file, b:hexpair_origin)
  if status != 0
    call s:say_error('hexpair: ' . get(errors, 0, 'dumphex ended with status ' . status))
    return 0
  endif
  let view = winsaveview()
  silent keepjumps %delete _
  call setline(1, lines)
  call winrestview(view)
  return 1
endfunction

" A message's start: the name of a file other than the buffer's own, which
" goes unnamed to leave room for the reason.
function! s:named(file) abort
  return a:file ==# expand('%:p') ? '' : '"' . fnamemodify(a:file, ':~:.') . '" '
endfunction

" The quickfix list of a refused pack, at the buffer's lines (packhex named
" the listing, a file of its own), and the cursor on its first entry; what
" the refusal meant ('not written') is said after the reason.
function! s:report(file, what, listing, errors, status) abort
  let items = []
  let at = '^\V' . escape(a:listing, '\') . '\m:\(\d\+\):\(\d\+\): error: \(.*\)$'
  for line in a:errors
    let found = matchlist(line, at)
    if !empty(found)
      call add(items, {'bufnr': bufnr(''), 'lnum': str2nr(found[1]),
            \ 'col': str2nr(found[2]), 'text': found[3], 'type': 'E'})
    endif
  endfor
  if empty(items)
    return s:say_refused(a:file, a:what,
          \ get(a:errors, 0, 'packhex ended with status ' . a:status))
  endif
  call setqflist([], ' ', {'title': 'hexpair ' . a:file, 'items': items})
  " The cursor goes where packhex says, as :make takes it.
  normal! m'
  call cursor(items[0].lnum, items[0].col)
  call s:say_refused(a:file, a:what, items[0].text,
        \ printf('line %d, column %d', items[0].lnum, items[0].col))
endfunction

" A name for the new file beside the target that no file has yet.
function! s:fresh_name(target) abort
  let stem = fnamemodify(a:target, ':h') . '/.' . fnamemodify(a:target, ':t')
        \ . '.hexpair-' . getpid()
  let n = 0
  while getftype(stem . '-' . n) !=# ''
    let n += 1
  endwhile
  return stem . '-' . n
endfunction

" The time and size of the file as read or written last, as vim keeps them
" for its own check before a write; [-1, -1] for a file that is not there.
function! s:note_stamp(file) abort
  let b:hexpair_stamp = [getftime(a:file), getfsize(a:file)]
endfunction

function! s:changed_on_disk(file) abort
  return exists('b:hexpair_stamp') && getftype(a:file) !=# ''
        \ && [getftime(a:file), getfsize(a:file)] != b:hexpair_stamp
endfunction

" The question vim asks before it writes over a file changed since it was
" read; true for "y", false for "n", Esc or CTRL-C.
function! s:overwrite_confirmed() abort
  echohl WarningMsg
  echomsg 'WARNING: The file has been changed since reading it!!!'
  echohl None
  echon "\n" . 'Do you really want to write to it (y/n)?'
  while 1
    let key = getcharstr()
    if key ==? 'y' || key ==? 'n' || key ==# "\<Esc>" || key ==# "\<C-C>"
      echon key ==? 'y' ? 'y' : 'n'
      return key ==? 'y'
    endif
  endwhile
endfunction

" The plugin shows every listing with its end label, and requires it: the
" last line with anything to pack must be an address label with at most a
" comment after it, so that the check finds bytes lost at the end. An
" image with no byte has none.
function! s:ends_with_label() abort
  for lnum in range(line('$'), 1, -1)
    let line = getline(lnum)
    if line !~# '^\s*\%([;#].*\)\=$'
      return line =~# '^\s*/\x\+:\%(\s\+;.*\)\=\s*$'
    endif
  endfor
  return get(b:, 'hexpair_format', 'binary') !=# 'binary'
endfunction

" Packs the listing file into a new file, with the address check unless
" unchecked; false when packhex refused, which is reported as `what`. The
" records of an image always come from the labels, checked.
function! s:pack(file, listing, into, unchecked, what) abort
  let check = !empty(s:image_options()) ? s:image_options()
        \ : a:unchecked ? []
        \ : ['--check-addresses', '--origin=' . get(b:, 'hexpair_origin', '0')]
  let [status, _, errors] = hexpair#run#program('packhex',
        \ ['-q', '--buffered'] + check + ['--', a:listing, a:into])
  if status != 0
    call delete(a:into)
    call s:report(a:file, a:what, a:listing, errors, status)
  endif
  return status == 0
endfunction

" The packed bytes over the target: a new target takes the new file's name;
" an existing one is packed again from the same listing, which packhex
" writes into a new file of its own and renames over the target, with its
" mode, owner and group, or, where the target has several links or the
" folder refuses a new file, writes in place. Gives packhex's message, or
" '' when the target holds the bytes.
function! s:put_in_place(fresh, listing, target) abort
  if getftype(a:target) ==# ''
    return rename(a:fresh, a:target) == 0 ? '' : 'the new file was not renamed'
  endif
  let [status, _, errors] = hexpair#run#program('packhex',
        \ ['-q', '--buffered'] + s:image_options() + ['--', a:listing, a:target])
  if status == 0
    call delete(a:fresh)
    return ''
  endif
  " packhex names the target, which the message names already.
  return substitute(get(errors, 0, 'packhex ended with status ' . status),
        \ '^\Vpackhex: ' . escape(a:target, '\') . ': ', '', '')
endfunction

" :w and :w FILE: the listing is packed with the address check (:w! without
" it) into a new file beside the target, and only then over the target (see
" s:put_in_place). A buffer without its end label, or one whose file changed
" on disk since it was read (unless the question is answered "y", or :w!),
" is not written. After :w! of the buffer's own file the listing is shown
" afresh, renumbered.
function! hexpair#binary#write(target, unchecked) abort
  let target = fnamemodify(a:target, ':p')
  let shown = fnamemodify(target, ':~:.')
  let own = target ==# expand('%:p')
  if getftype(target) !=# '' && !filewritable(target)
    return s:say_refused(target, 'not written', 'the file is not writable')
  endif
  if !s:ends_with_label()
    return s:say_refused(target, 'not written', 'the end label is gone:'
          \ . ' the last line must be the address after the last byte, as /0100:')
  endif
  if own && !a:unchecked && s:changed_on_disk(target)
        \ && !s:overwrite_confirmed()
    return s:say_refused(target, 'not written',
          \ 'the file has changed since it was read; :w! writes over it')
  endif
  let listing = tempname()
  call writefile(getline(1, '$'), listing)
  let fresh = s:fresh_name(target)
  if !s:pack(target, listing, fresh, a:unchecked, 'not written')
    call delete(listing)
    return
  endif
  let failure = s:put_in_place(fresh, listing, target)
  call delete(listing)
  if failure !=# ''
    return s:say_refused(target, 'not written', failure
          \ . '; its bytes are kept in ' . fnamemodify(fresh, ':~:.'))
  endif
  if getqflist({'title': 0}).title ==# 'hexpair ' . target
    call setqflist([], 'r', {'items': []})
  endif
  if own
    if a:unchecked
      " The renumbering is an undo step of its own.
      let &g:undolevels = &g:undolevels
      call s:show_dump(target)
    endif
    call s:note_stamp(target)
    setlocal nomodified
  endif
  echomsg printf('"%s" %dB written', shown, getfsize(target))
endfunction

" :HexpairRefresh: the listing packed without the check and shown afresh,
" renumbered, and nothing written.
function! hexpair#binary#refresh() abort
  if !exists('b:hexpair_origin')
    return s:say_error('hexpair: not a binary file shown by :HexpairEdit')
  endif
  let listing = tempname()
  call writefile(getline(1, '$'), listing)
  let packed = tempname()
  if s:pack(expand('%:p'), listing, packed, 1, 'not renumbered')
    call s:show_dump(packed)
  endif
  call delete(listing)
  call delete(packed)
endfunction
