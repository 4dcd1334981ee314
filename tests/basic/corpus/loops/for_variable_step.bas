' A step held in a variable may be negative
'> 3 2 1
Dim st, i, s
st = -1 : s = ""
For i = 3 To 1 Step st
  s = s & i & " "
Next
Print RTrim(s)
