' A text built number by number outside any procedure: s = s & i.
Const LAST = 2000000
Dim i, s
s = ""
For i = 1 To LAST
  s = s & i
Next
Print "length " & Len(s)
