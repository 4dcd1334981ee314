' = and <> compare dates by their value; Select Case matches a date; a date equals its text form
'> equal True unequal False
'> later True
'> new year
'> text True
Dim d1, d2
d1 = #1/1/2024#
d2 = DateSerial(2024, 1, 1)
Print "equal " & (d1 = d2) & " unequal " & (d1 <> d2)
Print "later " & (DateAdd("d", 1, d1) <> d2)
Select Case d2
  Case #12/25/2023#
    Print "christmas"
  Case #1/1/2024#
    Print "new year"
  Case Else
    Print "no match"
End Select
Print "text " & (d1 = "2024-01-01")
