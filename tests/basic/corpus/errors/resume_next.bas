' On Error Resume Next goes on after a failing statement, in blocks too; GoTo 0 ends it
'> after 1
'> in block
'> loop 3
'> handled by Try
On Error Resume Next
x = CInt("bad")
Print "after 1"
If True Then
  y = Sqr(-1)
  Print "in block"
End If
Dim i, n
n = 0
For i = 1 To 3
  z = Asc("")
  n = n + 1
Next
Print "loop " & n
On Error GoTo 0
Try
  x = CInt("bad")
Catch e
  Print "handled by Try"
End Try
