' Optional parameters with defaults, ByVal parameters
'> 7 5
'> 7 1
'> 3 unchanged
Sub Show(a, Optional b = 5)
  Print a & " " & b
End Sub
Show 7
Show 7, 1
Sub Change(ByVal x)
  x = 100
End Sub
Dim y
y = 3
Change y
If y = 3 Then Print "3 unchanged"
