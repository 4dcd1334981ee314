' Found by the fuzz target: a member of a number
Print JSON Err.Raise 5 .stringify(Array(1, 2))
x = 1.5 .toString()
' Found by the fuzz target: a member of a number in parentheses
Print (2).First() & (2.5).x
