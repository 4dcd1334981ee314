' Exit For and Exit Do inside a Select Case leave the loop, not just the Select
'> 1 2
'> 10 20
Dim i, s
s = ""
For i = 1 To 5
  Select Case i
    Case 3
      Exit For
    Case Else
      s = s & i & " "
  End Select
Next
Print RTrim(s)
Dim n
n = 0 : s = ""
Do
  n = n + 10
  Select Case n
    Case Is > 20
      Exit Do
  End Select
  s = s & n & " "
Loop
Print RTrim(s)
