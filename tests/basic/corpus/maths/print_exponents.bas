' Numbers print as BASIC prints them: 15 significant digits, and from 1E+15 up and below 0.0001 with an exponent
'> 1E+15
'> 3.33333333333333E-05
'> 100000000000000
'> 0.0001 1E-05
'> 1.23456789012346E+15
'> -2.5E-10 1E+300
'> 0.3 123456.789
Print 10^15
Print 1/30000
Print 10^14
Print 0.0001 & " " & 0.00001
Print 1234567890123456
Print -2.5E-10 & " " & 1E300
Print 0.1 + 0.2 & " " & 123456.789
