' CCur keeps four decimals rounding to even; CSng has single precision; IsObject
'> 1.2346 2.5
'> single precision
'> 1.5
'> object number
Print CCur(1.23456) & " " & CCur("2.5")
If CSng(0.1) <> 0.1 Then Print "single precision"
Print CSng(1.5)
Class T
End Class
Dim o, s
Set o = New T
If IsObject(o) Then s = "object"
If Not IsObject(1) Then s = s & " number"
Print s
