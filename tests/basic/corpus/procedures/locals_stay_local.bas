' Two procedures that each Split into a variable of the same name keep one each, also when one calls the other; a module-level ReDim of an undeclared name makes it the module's
'> x-y-z
'> 1
'> 3
Function Label()
  a = Split("x,y,z", ",")
  Label = Join(a, "-")
End Function
Sub Show()
  a = Split("1,2", ",")
  t = Label()
  Print t
  Print a(0)
End Sub
Show
ReDim d(2)
Sub Fill()
  d(2) = 3
End Sub
Fill
Print d(2)
