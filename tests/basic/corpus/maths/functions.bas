' Abs, Sgn, Sqr, Exp, Log, Log10 and the trigonometric functions
'> 3 -1 0 1
'> 4 1 1
'> 3 3.14159
'> 0 1 0
'> 5
Print Abs(-3) & " " & Sgn(-2) & " " & Sgn(0) & " " & Sgn(7)
Print Sqr(16) & " " & Exp(0) & " " & Round(Log(Exp(1)), 10)
Print Log10(1000) & " " & Round(Atn(1) * 4, 5)
Print Sin(0) & " " & Cos(0) & " " & Tan(0)
Try
  Print Sqr(-1)
Catch e
  Print e.number
End Try
