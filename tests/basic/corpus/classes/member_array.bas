' Array fields are indexed from outside the object (obj.Items(i)), also a field that holds a list only at run time; methods are still called
'> y z
'> 7
'> plum 2 pear
Class Bag
  Public Items(2)
End Class
Dim b
Set b = New Bag
b.Items(0) = "y"
b.Items(1) = "z"
Print b.Items(0) & " " & b.Items(1)
b.Items(2) = 7
Print b.Items(2)
Class Basket
  Public Names
  Private mCount
  Sub Load(text)
    Names = Split(text, " ")
    mCount = UBound(Names) + 1
  End Sub
  Function Count()
    Count = mCount
  End Function
  Function First()
    First = Names(0)
  End Function
End Class
Dim k
Set k = New Basket
k.Load "pear plum"
Print k.Names(1) & " " & k.Count() & " " & k.First()
