' An array field is indexed from outside the object: obj.Items(i)
'> y z
'> 7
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
