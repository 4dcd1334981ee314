' A plain variable that holds the array Split or Array made is indexed with parentheses
'! gap name(i) of a variable not declared with () is emitted as a call
'> b
'> 20
Dim parts, nums
parts = Split("a,b,c", ",")
Print parts(1)
nums = Array(10, 20, 30)
Print nums(1)
