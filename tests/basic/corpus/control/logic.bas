' And, Or, Not and Xor on conditions; Not covers the whole comparison
'> and
'> or
'> not
'> xor
'> not xor
Dim a, b
a = 1 : b = 2
If a = 1 And b = 2 Then Print "and"
If a = 5 Or b = 2 Then Print "or"
If Not a = b Then Print "not"
If a = 1 Xor b = 1 Then Print "xor"
If Not (a = 1 Xor b = 2) Then Print "not xor"
