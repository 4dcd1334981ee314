' Whole-number arithmetic outside any procedure: Mod and \ in a counted
' loop, the way a short program is written at the top of its module.
Const LAST = 20000000
Dim i, total
total = 0
For i = 1 To LAST
  total = total + i Mod 7 + (i \ 3) Mod 5
Next
Print "total " & total
