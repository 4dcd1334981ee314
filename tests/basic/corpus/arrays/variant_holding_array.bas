' A plain variable or parameter that holds an array is indexed with parentheses
'> b
'> 20
'> 30
Dim parts, nums
parts = Split("a,b,c", ",")
Print parts(1)
nums = Array(10, 20, 30)
Print nums(1)
Function Last(list)
  Last = list(UBound(list))
End Function
Print Last(nums)
