' Code outside procedures keeps BASIC's rules while its numbers run as plain JavaScript: a read before the first assignment is Empty, a variable a Sub turns into text adds as text holding a number does, \ and Mod round halves to even
'> [] 1
'> 6 21
'> 4 1
'> 0 3 -1 -3 0
'> 11
'> 123456789101112
'> 14999997
Dim e, a, x, q, i, r, z, s, total
Print "[" & a & "] " & (e + 1)
a = 1
Sub MakeText()
  x = "5"
End Sub
Sub AsText(ByRef n)
  n = CStr(n) & "0"
End Sub
x = 1
MakeText
q = 2
AsText q
Print x + 1 & " " & q + 1
For i = 1 To 3
Next
Print i & " " & a
r = 7.5
z = -7
Print r Mod 2 & " " & 6.5 \ 2 & " " & z Mod 3 & " " & z \ 2 & " " & -6 Mod 3
z = 0
Try
  r = 5 Mod z
Catch
  Print Err.Number
End Try
s = ""
For i = 1 To 12
  s = s & i
Next
Print s
total = 0
For i = 1 To 3000000
  total = total + i Mod 7 + (i \ 3) Mod 5
Next
Print total
