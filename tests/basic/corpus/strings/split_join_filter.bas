' Split keeps empty parts and honours its count; Join and Filter
'> 3
'> a|b||c
'> 2
'> b c
'> banana,mango
'> apple,cherry
'> -1
Dim parts()
parts = Split("a,b,,c", ",")
Print UBound(parts)
Print Join(parts, "|")
parts = Split("a b c", " ", 2)
Print UBound(parts) + 1
Print parts(1)
Dim fruit
fruit = Array("apple", "banana", "cherry", "mango")
Print Join(Filter(fruit, "an"), ",")
Print Join(Filter(fruit, "an", False), ",")
Print UBound(Split("", ","))
