' Asc, Chr, Hex and Oct (an Integer's Hex has four digits), and the error of Asc on an empty text
'> 65
'> B
'> FF
'> 10
'> FFFF
'> 5
Print Asc("Apple")
Print Chr(66)
Print Hex(255)
Print Oct(8)
Print Hex(-1)
Try
  Print Asc("")
Catch e
  Print e.number
End Try
