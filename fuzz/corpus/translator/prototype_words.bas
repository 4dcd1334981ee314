Constructor
__proto__ = 1
x = toString
Dim y As constructor
Select Case hasOwnProperty
Case prototype: Print 1
End Select
