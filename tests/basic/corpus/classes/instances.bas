' Each instance has its own fields, its array field too; objects in an array
'> 1 2
'> 3
'> a b c
'> z
Class Bag
  Public Items(2)
  Public Size
  Sub Put(v)
    Items(Size) = v
    Size = Size + 1
  End Sub
  Function First()
    First = Items(0)
  End Function
  Function Last()
    Last = Items(Size - 1)
  End Function
End Class
Dim b1, b2
Set b1 = New Bag
Set b2 = New Bag
b1.Size = 0 : b2.Size = 0
b1.Put "x"
b2.Put "y" : b2.Put "z"
Print b1.Size & " " & b2.Size
Dim bags(2), i
For i = 0 To 2
  Set bags(i) = New Bag
  bags(i).Size = 0
  bags(i).Put Chr(97 + i)
Next
Print UBound(bags) + 1
Print bags(0).First() & " " & bags(1).First() & " " & bags(2).First()
Print b2.Last()
