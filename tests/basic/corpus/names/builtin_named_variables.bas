' A variable named like a built-in function leaves the built-in working, implicit or declared, at module level and in a procedure
'> 2011 2003
'> 12 7
'> 3 5
'> 1
For year = 2008 To 2010
Next
Print year & " " & Year(#1/2/2003#)
Sub Inside()
  Dim month
  month = 12
  Print month & " " & Month(#7/4/2005#)
End Sub
Inside
len = 3
Print len & " " & Len("hello")
parts = Split("a,b", ",")
Dim left
left = Array(1, 2)
Print left(0)
