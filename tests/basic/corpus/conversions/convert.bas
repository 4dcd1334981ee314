' The C conversion functions and their errors
'> 13 3 12x
'> yes no yes
'> 6 6 13
'> -1 0
'> 255
Print CInt("12") + 1 & " " & CDbl("1.5") * 2 & " " & CStr(12) & "x"
Function YN(v)
  If CBool(v) Then YN = "yes" Else YN = "no"
End Function
Print YN("True") & " " & YN(0) & " " & YN(-1)
Dim errs, v
errs = ""
For Each v In Array(2147483648, 256, "abc")
  Try
    If v = 256 Then
      Print CByte(v)
    ElseIf v = "abc" Then
      Print CInt(v)
    Else
      Print CLng(v)
    End If
  Catch e
    errs = errs & e.number & " "
  End Try
Next
Print RTrim(errs)
Print CInt(True) & " " & CInt(False)
Print CByte("255")
