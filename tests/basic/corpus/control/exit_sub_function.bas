' Exit Sub and Exit Function leave at once, from inside loops too
'> 1 2
'> found 3
'> -1
Sub Upto(n)
  Dim i, s
  s = ""
  For i = 1 To 10
    If i > n Then Exit Sub
    s = s & i & " "
    If i = n Then Print RTrim(s)
  Next
End Sub
Function Find(list(), what)
  Dim i
  Find = -1
  For i = 0 To UBound(list)
    If list(i) = what Then
      Find = i
      Exit Function
    End If
  Next
End Function
Upto 2
Dim l()
l = Array(5, 6, 7, 8)
Print "found " & Find(l, 8)
Print Find(l, 1)
