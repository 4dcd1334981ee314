' A Class's Default member: the object where a value is expected gives its Default Property Get, obj(i) calls its Default Function or Property Get with parameters
'> 5
'> 6 10 True True 1 5
'> Integer 5
'> total: 5
'> b c 3
'> True
'> cb
Class Money
  Private amount
  Public Default Property Get Value
    Value = amount
  End Property
  Public Property Let Value(v)
    amount = v
  End Property
End Class
Class Letters
  Private items
  Private Sub Class_Initialize
    items = Array("a", "b", "c")
  End Sub
  Public Default Function Item(i)
    Item = items(i)
  End Function
  Public Function Count()
    Count = UBound(items) + 1
  End Function
End Class
Class Bag
  Private items
  Private Sub Class_Initialize
    items = Array("a", "b", "c")
  End Sub
  Public Default Property Get Item(i)
    Item = items(i)
  End Property
End Class
Dim m, l, v, b
Set m = New Money
m.Value = 5
Print m
Print m + 1 & " " & m * 2 & " " & (m = 5) & " " & (m > 4) & " " & Len(m) & " " & CStr(m)
v = m
Print TypeName(v) & " " & v
Print "total: " & m
Set l = New Letters
Print l(1) & " " & l.Item(2) & " " & l.Count()
Print IsObject(l)
Set b = New Bag
Print b(2) & b.Item(1)
