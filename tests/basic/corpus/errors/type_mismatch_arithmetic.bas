' Arithmetic on a text that holds no number raises error 13, Type mismatch, which Try catches; texts that hold numbers still count
'> 13 Type mismatch
'> 13
'> 13
'> 6 2.5 -4
Try
  x = "abc" * 2
  Print "not reached"
Catch e
  Print e.number & " " & Left(e.message, 13)
End Try
Try
  x = 10 / "ten"
Catch e
  Print e.number
End Try
Try
  x = -"minus"
Catch e
  Print e.number
End Try
Print "3" * 2 & " " & "5" / 2 & " " & -"4"
