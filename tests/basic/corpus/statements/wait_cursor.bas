' WaitCursor True shows the page's busy cursor, WaitCursor False the usual one
'> wait
'> []
'> wait
WaitCursor True
Print document.body.style.cursor
WaitCursor False
Print "[" & document.body.style.cursor & "]"
WaitCursor(1 = 1)
Print document.body.style.cursor
