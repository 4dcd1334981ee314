' For with positive, negative and fractional steps; no pass when the start is past the end; the counter after the loop
'> 1 4 7 10
'> 10 6 2
'> 0 0.5 1
'> none 1
'> after 11
Dim i, s
s = ""
For i = 1 To 10 Step 3
  s = s & i & " "
Next
Print RTrim(s)
s = ""
For i = 10 To 1 Step -4
  s = s & i & " "
Next i
Print RTrim(s)
s = ""
For i = 0 To 1 Step 0.5
  s = s & i & " "
Next
Print RTrim(s)
s = "none"
For i = 1 To 0
  s = "ran"
Next
Print s & " " & i
For i = 1 To 10
Next
Print "after " & i
