' Exit For inside a Do leaves the For; Exit Do inside a For leaves the Do
'> 1:1 1:2 2:1 2:2 3:1 3:2
'> 12 22 32
'> 5
Dim i, j, s
s = ""
For i = 1 To 3
  j = 0
  Do
    j = j + 1
    If j > 2 Then Exit Do
    s = s & i & ":" & j & " "
  Loop
Next
Print RTrim(s)
s = ""
For i = 1 To 3
  For j = 1 To 5
    If j = 3 Then Exit For
  Next
  s = s & i & (j - 1) & " "
Next
Print RTrim(s)
Dim n : n = 0
Do
  For i = 1 To 100
    n = n + 1
    If n = 5 Then Exit Do
  Next
Loop
Print n
