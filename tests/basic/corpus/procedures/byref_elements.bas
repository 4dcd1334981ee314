' An array element handed to a ByRef parameter is written back: a bubble sort with a Swap procedure sorts its list
'> 1 2 3 5 8 9
'> 7 | 10 20True
'> 4
Sub Swap(a, b)
  Dim t
  t = a
  a = b
  b = t
End Sub
Dim list
list = Array(5, 3, 9, 1, 8, 2)
For i = 0 To UBound(list) - 1
  For j = 0 To UBound(list) - 1 - i
    If list(j) > list(j + 1) Then Swap list(j), list(j + 1)
  Next
Next
Print Join(list, " ")
Dim grid(1, 1)
grid(0, 1) = 10
grid(1, 0) = 20
x = 7
Call Swap(grid(0, 0), x)
Print grid(0, 0) & " | " & grid(0, 1) & " " & grid(1, 0) & IsEmpty(x)
Sub Bump(n)
  n = n + 1
End Sub
Dim k(2)
k(1) = 3
Bump k(1)
Print k(1)
