' A Function answers the value given to its name; recursion; a Function used as a statement; one that sets nothing answers Empty
'> 120
'> 6
'> side effect
'> empty
Function Fact(n)
  If n <= 1 Then
    Fact = 1
  Else
    Fact = n * Fact(n - 1)
  End If
End Function
Function Twice(x)
  Twice = x
  Twice = Twice * 2
End Function
Function Noisy()
  Print "side effect"
  Noisy = 1
End Function
Function NothingSet()
End Function
Print Fact(5)
Print Twice(3)
Noisy
If IsEmpty(NothingSet()) Then Print "empty"
