' ByRef reaches the caller's variable through Call, through a Function in an expression and when handed on; ByVal and parentheses around the argument pass a copy; a literal is fine
'> 2 1 1 1 2
'> 12 6
'> b a
'> 5 3
'> 8 1
'> 10
Sub Inc(n)
  n = n + 1
End Sub
Sub Keep(ByVal n)
  n = n + 100
End Sub
Function Twice(ByRef n)
  n = n * 2
  Twice = n
End Function
Sub IncTwice(x)
  Inc x
  Call Inc(x)
End Sub
Sub Swap(a, b)
  Dim t
  t = a : a = b : b = t
End Sub
Sub Fill(list)
  ReDim list(2)
  list(2) = 10
End Sub
Dim a, b, c, d, e
a = 1 : b = 1 : c = 1 : d = 1 : e = 1
Call Inc(a)
Keep b
Inc (c)
Inc(d)
Call Inc(e)
Print a & " " & b & " " & c & " " & d & " " & e
Dim x, y
x = 6
y = Twice(x)
Print y & " " & Twice(3)
x = "a" : y = "b"
Swap x, y
Print x & " " & y
x = 3
IncTwice x
Print x & " " & 3
Sub Outer()
  Dim k, m
  k = 4 : m = 1
  Twice k
  Inc 5
  Print k & " " & m
End Sub
Outer
Dim arr
Fill arr
Print arr(2)
