' \ and Mod: operands rounded half to even, the result truncated toward zero, the sign of Mod from the left side, division by zero is error 11
'> 2 4 -3 -1 1
'> -1 1 0
'> 11 11
'> True
Print 2.5 \ 1 & " " & 3.5 \ 1 & " " & -7 \ 2 & " " & -2.5 \ 2 & " " & "7" \ "4"
Print -7 Mod 2 & " " & 7 Mod -2 & " " & 6.5 Mod 3
Dim n, r : n = 0
Try
  Print 1 \ n
Catch e
  r = e.number
End Try
Try
  Print 5 Mod 0.4
Catch e
  r = r & " " & e.number
End Try
Print r
Print IsNull(Null Mod 2)
