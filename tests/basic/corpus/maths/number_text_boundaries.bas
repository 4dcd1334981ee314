' Numbers become the same text however they are reached: whole numbers up to 15 digits as they are, 15 significant digits, E notation from 1E+15 up and below 0.0001, zero without a sign
'> 999999999999999 999999999999999 1E+15 -1E+15
'> 123456789012346 123456789000 9.00719925474099E+15
'> 0.0001 0.00012345 9.99E-05 0.001
'> 0.333333333333333 0.666666666666667 33.3333333333333 0.3
'> -0.5 1234.5 -1234.5 0 0
'> 0.5;1;1.5;2;
'> 3 -123
Dim s, i
Print 999999999999999 & " " & 1E15 - 1 & " " & 1E15 & " " & -1E15
Print 123456789012345.6 & " " & 123456789 * 1000 & " " & 2 ^ 53
Print 0.0001 & " " & 0.00012345 & " " & 0.0000999 & " " & 1E-4 * 10
Print 1 / 3 & " " & 2 / 3 & " " & 100 / 3 & " " & 0.1 * 3
Print -0.5 & " " & 1234.5 & " " & -1234.5 & " " & 0 * -1 & " " & -0
s = ""
For i = 0.5 To 2 Step 0.5
  s = s & i & ";"
Next
Print s
Print Len(CStr(-12)) & " " & -123
