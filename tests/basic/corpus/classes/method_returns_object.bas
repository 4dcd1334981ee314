' Methods that answer other objects and chained calls
'> 3
'> node 1 -> node 2 -> node 3
Class Node
  Public Value
  Public NextNode
  Private Sub Class_Initialize()
    Set NextNode = Nothing
  End Sub
  Function Append(v)
    Dim n
    Set n = New Node
    n.Value = v
    Set NextNode = n
    Set Append = n
  End Function
End Class
Dim first, cur, s, count
Set first = New Node
first.Value = 1
first.Append(2).Append 3
Set cur = first
count = 0 : s = ""
Do While Not cur Is Nothing
  count = count + 1
  s = s & "node " & cur.Value
  If Not cur.NextNode Is Nothing Then s = s & " -> "
  Set cur = cur.NextNode
Loop
Print count
Print s
