' Undeclared names assigned inside procedures are their own: the loop counter i of a Function does not move the i of the Sub that calls it, nor does a total leak out
'> row 1: 6
'> row 2: 6
'> row 3: 6
'> total is Empty: True
Function SumToThree()
  For i = 1 To 3
    total = total + i
  Next
  SumToThree = total
End Function
Sub Rows()
  For i = 1 To 3
    Print "row " & i & ": " & SumToThree()
  Next
End Sub
Rows
Print "total is Empty: " & IsEmpty(total)
