' The Err object: On Error Resume Next keeps the error's number and description until Err.Clear, the next On Error or another error; Err.Raise raises one of the program's own
'> 11 Division by zero
'> still 11
'> 0 []
'> 13 Type mismatch
'> 1000 Bad input MyApp
'> 1001 Unknown runtime error
'> 0
'> 9
'> caught 5 Invalid procedure call or argument
'> inside Try 11
Sub Risky()
  x = 1 / 0
End Sub
On Error Resume Next
Risky
Print Err.Number & " " & Err.Description
y = 1
Print "still " & err.number
Err.Clear
Print Err.Number & " [" & Err.Description & "]"
z = CInt("x")
Print Err & " " & Err.Description
Err.Raise 1000, "MyApp", "Bad input"
Print Err.Number & " " & Err.Description & " " & Err.Source
Err.Raise 1001
Print Err.Number & " " & Err.Description
On Error GoTo 0
Print Err.Number
On Error Resume Next
Dim a(2)
a(5) = 1
If Err.Number <> 0 Then Print Err.Number
On Error GoTo 0
Try
  Err.Raise 5
Catch e
  Print "caught " & Err.Number & " " & Err.Description
End Try
Try
  q = 6 / 0
Catch
  Print "inside Try " & Err.Number
End Try
