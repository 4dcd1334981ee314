' & turns every value into its text: booleans as True/False, Empty and Null as nothing
'> a1True
'> x|False
'> [] []
'> 1.5!
Dim nothingYet
Print "a" & 1 & True
Print "x|" & False
Print "[" & nothingYet & "] [" & Null & "]"
Print 1.5 & "!"
