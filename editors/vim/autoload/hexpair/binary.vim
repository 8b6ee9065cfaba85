" A binary file edited as its listing: shown by dumphex, written back by
" packhex, into a new file beside it first, so that no write is half done.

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

" dumphex's listing of a file: its addresses, its bytes as text, LF line
" ends and no filler on the last line, so that it packs back byte for byte.
function! s:dump(file, origin) abort
  return hexpair#run#program('dumphex', ['-q', '--addresses', '--exact',
        \ '--ascii', '--lf', '--origin=' . a:origin, '--', a:file, '-'])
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
  call hexpair#binary#show()
endfunction

" Shows the file as it is on disk (a new file as an empty one) and takes
" over the buffer's writes and reads.
function! hexpair#binary#show() abort
  let file = expand('%:p')
  let b:hexpair_origin = get(b:, 'hexpair_origin', '0')
  let undolevels = &undolevels
  setlocal undolevels=-1
  let shown = s:show_dump(filereadable(file) ? file : '/dev/null')
  let &l:undolevels = undolevels
  if !shown
    return
  endif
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
" the listing, a file of its own), and the cursor on its first entry.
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
  let what = s:named(a:file) . a:what
  if empty(items)
    return s:say_error(printf('%s: %s', what,
          \ get(a:errors, 0, 'packhex ended with status ' . a:status)))
  endif
  call setqflist([], ' ', {'title': 'hexpair ' . a:file, 'items': items})
  " The cursor goes where packhex says, as :make takes it.
  normal! m'
  call cursor(items[0].lnum, items[0].col)
  call s:say_error(printf('%s: line %d, column %d: %s',
        \ what, items[0].lnum, items[0].col, items[0].text))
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

" Packs the buffer into a new file, with the address check unless
" unchecked; false when packhex refused, which is reported as `what`.
function! s:pack(file, into, unchecked, what) abort
  let listing = tempname()
  call writefile(getline(1, '$'), listing)
  let check = a:unchecked ? []
        \ : ['--check-addresses', '--origin=' . get(b:, 'hexpair_origin', '0')]
  let [status, _, errors] = hexpair#run#program('packhex',
        \ ['-q'] + check + ['--', listing, a:into])
  if status != 0
    call delete(a:into)
    call s:report(a:file, a:what, listing, errors, status)
  endif
  call delete(listing)
  return status == 0
endfunction

" :w and :w FILE: the listing is packed with the address check (:w! without
" it) into a new file beside the target; only then the target's contents
" are replaced, in place, so that its mode and its hard links stay. After
" :w! of the buffer's own file the listing is shown afresh, renumbered.
function! hexpair#binary#write(target, unchecked) abort
  let target = fnamemodify(a:target, ':p')
  let shown = fnamemodify(target, ':~:.')
  if getftype(target) !=# '' && !filewritable(target)
    return s:say_error(s:named(target) . 'not written: the file is not writable')
  endif
  let fresh = s:fresh_name(target)
  if !s:pack(target, fresh, a:unchecked, 'not written')
    return
  endif
  let bytes = readblob(fresh)
  try
    let written = writefile(bytes, target) == 0
  catch
    let written = 0
  endtry
  if !written
    return s:say_error(s:named(target) . 'not written: its bytes are kept in '
          \ . fnamemodify(fresh, ':~:.'))
  endif
  call delete(fresh)
  if getqflist({'title': 0}).title ==# 'hexpair ' . target
    call setqflist([], 'r', {'items': []})
  endif
  if target ==# expand('%:p')
    if a:unchecked
      " The renumbering is an undo step of its own.
      let &g:undolevels = &g:undolevels
      call s:show_dump(target)
    endif
    setlocal nomodified
  endif
  echomsg printf('"%s" %dB written', shown, len(bytes))
endfunction

" :HexpairRefresh: the listing packed without the check and shown afresh,
" renumbered, and nothing written.
function! hexpair#binary#refresh() abort
  if !exists('b:hexpair_origin')
    return s:say_error('hexpair: not a binary file shown by :HexpairEdit')
  endif
  let packed = tempname()
  if s:pack(expand('%:p'), packed, 1, 'not renumbered')
    call s:show_dump(packed)
  endif
  call delete(packed)
endfunction
