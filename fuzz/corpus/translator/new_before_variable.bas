' Found by the fuzz target: New before an assignment's, a For's and a For Each's variable
Dim s
i = 0 : New  s = ""
For New i = 1 To 2
Next
For Each New x In Array(1)
Next
