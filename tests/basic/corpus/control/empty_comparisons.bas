' Empty orders as 0 beside numbers and as "" beside texts, in If, Select Case and For; a comparison with Null is Null, which an If takes as false
'> 7
'> longer
'> True
'> True
'> False
'> True
'> not null
'> True
'> small
'> zero
'> 1
Dim best
For Each i In Array(3, 7, 5)
  If i > best Then best = i
Next
Print best
Dim w(3)
If Len("abc") > w(1) Then Print "longer"
Dim e
Print e < 1
Print "" >= e
Print e > ""
Print "abc" > 5
n = Null
If n > 1 Then Print "null" Else Print "not null"
Print IsNull(n <= 1)
Select Case e
  Case Is < 1: Print "small"
  Case Else: Print "other"
End Select
Select Case w(2)
  Case 1 To 5: Print "in range"
  Case 0: Print "zero"
End Select
c = 0
For i = 0 To e
  c = c + 1
Next
Print c
