' One-line If with several statements in each branch
'> 1 2
'> 0 0
'> done
Dim a, b, x
x = 5
If x > 1 Then a = 1: b = 2 Else a = 0: b = 0
Print a & " " & b
x = 0
If x > 1 Then a = 1: b = 2 Else a = 0: b = 0
Print a & " " & b
If x = 0 Then a = 9: Print "done"
