' & binds looser than arithmetic and tighter than comparisons
'> a3
'> 2a
'> equal
Print "a" & 1 + 2
Print 4 / 2 & "a"
If "x" & 1 = "x1" Then Print "equal"
