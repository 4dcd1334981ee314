' Names that module-level code assigns without a Dim are module variables: read before their first assignment they are Empty
'> 1
'> x 3
'> 2
n = n + 1
ReDim a(2)
a(1) = "x"
Print n
Print a(1) & " " & UBound(a) + 1
Sub Again()
  n = n + 1
End Sub
Again
Print n
