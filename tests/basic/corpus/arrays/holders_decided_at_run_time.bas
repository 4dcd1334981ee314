' A variable holding a function is called, one holding an array indexed; a parameter's elements are the caller's; lists of lists are indexed twice; maps are indexed by key
'> 8
'> z b
'> 3
'> 13
'> 5 6
Function Twice(n)
  Twice = n * 2
End Function
Sub SetFirst(list)
  list(0) = "z"
End Sub
Dim f, letters, rows
Set f = GetRef("Twice")
Print f(4)
letters = Split("a,b", ",")
SetFirst letters
Print letters(0) & " " & letters(1)
rows = Array(Array(1, 2), Array(3, 4))
Print rows(1)(0)
Try
  Dim nothingHere
  Print nothingHere(0)
Catch e
  Print e.number
End Try
Dim o
Set o = JSON.parse("{""k"": 5}")
Dim was : was = o("k")
o("k") = 6
Print was & " " & o("k")
