' Parameters are ByRef unless ByVal: the caller's variable changes
'> 2
'> 11
Sub Inc(n)
  n = n + 1
End Sub
Sub AddTen(ByRef v)
  v = v + 10
End Sub
Dim a, b
a = 1
Inc a
Print a
b = 1
AddTen b
Print b
