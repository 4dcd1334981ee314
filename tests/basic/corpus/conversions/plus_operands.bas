' + joins only two texts (Empty counts as a text then); with a number or a boolean it adds, Null gives Null
'> ab
'> x
'> 0
'> -2
'> 2.5
'> 13
'> True
Dim e
Print "a" + "b"
Print e + "x"
Print e + e
Print True + True
Print "1.5" + 1
Try
  Print "x" + 1
Catch err
  Print err.number
End Try
Print IsNull(Null + 1)
