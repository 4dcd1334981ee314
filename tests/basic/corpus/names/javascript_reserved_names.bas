' Names that JavaScript reserves are ordinary BASIC names: variables, parameters, Subs, loop counters and Classes
'> 3
'> 8
'> 1 2
'> 7
Dim delete, total
delete = 3
Print delete
Function typeof(x)
  typeof = x * 2
End Function
Print typeof(4)
For switch = 1 To 2
  total = total & switch & " "
Next
Print Trim(total)
Class super
  Dim this
End Class
Set o = New super
o.this = 7
Print o.this
