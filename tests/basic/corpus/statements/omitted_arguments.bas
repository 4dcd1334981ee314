' Arguments left out of a call without parentheses are missing, as they are between parentheses
'> 1|True|3
'> |True|True
'> 5|True|x
'> 2|True|3
Sub Show(a, b, c)
  Print a & "|" & IsEmpty(b) & "|" & c
End Sub
Sub Two(a, Optional b)
  Print a & "|" & IsEmpty(b) & "|" & IsEmpty(a)
End Sub
Show 1,, 3
Two ,
Show 5,, "x"
Call Show(2,, 3)
