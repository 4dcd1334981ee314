' SetTimeout with a function's name or GetRef, ClearTimeout, SetInterval until ClearInterval
'> by name
'> by ref
'> interval 1
'> interval 2
'> interval 3
Dim n, h, cancelled
Sub ByName()
  Print "by name"
End Sub
Sub ByRef()
  Print "by ref"
End Sub
Sub Never()
  Print "cancelled timer ran"
End Sub
Sub Tick()
  n = n + 1
  Print "interval " & n
  If n = 3 Then ClearInterval h
End Sub
n = 0
SetTimeout "ByName", 1
SetTimeout GetRef("ByRef"), 5
cancelled = SetTimeout("Never", 10)
ClearTimeout cancelled
h = SetInterval("Tick", 20)
