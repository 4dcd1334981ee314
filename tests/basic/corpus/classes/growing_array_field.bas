' A method that ReDims its Class's array field resizes the field and keeps its elements with Preserve
'> 3 items: a b c
'> fresh 0
Class Stack
  Private items()
  Private count
  Sub Class_Initialize()
    count = 0
    ReDim items(0)
  End Sub
  Sub Push(v)
    ReDim Preserve items(count)
    items(count) = v
    count = count + 1
  End Sub
  Function Text()
    Text = count & " items: " & Join(items, " ")
  End Function
  Sub Clear()
    ReDim items(0)
    count = 0
  End Sub
  Function Size()
    Size = UBound(items)
  End Function
End Class
Dim s
Set s = New Stack
s.Push "a"
s.Push "b"
s.Push "c"
Print s.Text()
s.Clear
Print "fresh " & s.Size()
