' ReDim of a name that nothing declared makes the array, at module level and inside a procedure
'> 3 9
'> 0 4 x
'> 2 b
ReDim top(3)
top(3) = 9
Print UBound(top) & " " & top(3)
Sub Local()
  ReDim items(1 To 4)
  items(4) = "x"
  Print LBound(items) - 1 & " " & UBound(items) & " " & items(4)
End Sub
Local
ReDim Preserve grow(0)
grow(0) = "a"
ReDim Preserve grow(2)
grow(2) = "b"
Print UBound(grow) & " " & grow(2)
