' A one-line If may end in End If, also after a call without parentheses and after Else
'> one
'> 1 2
'> two
'> three
'> four
Sub Show(a, b)
  Print a & " " & b
End Sub
x = 5
If x = 5 Then Print "one" End If
If x > 1 Then Show 1, 2 End If
If x < 1 Then Print "no" Else Print "two" End If
If x = 5 Then y = "three": Print y End If
If x <> 5 Then Print "no" End If
Print "four"
