' Every access is checked against the array's own bounds: lower bounds, each dimension, lists from Split, slots added by ReDim Preserve and Push; subscripts are rounded half to even
'> 9 9 9 9 9
'> ok 5 z
'> 2 c
Dim b(1 To 3), m(2, 3), parts, l(), a(3), r, s, i
parts = Split("a,b,c", ",")
a(2) = "two"
s = ""
For i = 1 To 5
  Try
    Select Case i
      Case 1: r = b(0)
      Case 2: m(2, 4) = 1
      Case 3: r = m(3, 0)
      Case 4: r = parts(3)
      Case 5: r = a(-1)
    End Select
    r = "no error"
  Catch e
    r = e.number
  End Try
  s = s & r & " "
Next
Print RTrim(s)
ReDim Preserve b(1 To 5)
b(5) = 5
l = Array("x", "y")
Push l, "z"
Print "ok " & b(5) & " " & l(2)
Print UBound(l) & " " & parts(2.5)
