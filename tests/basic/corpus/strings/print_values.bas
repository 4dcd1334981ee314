' Print shows values as BASIC texts: booleans, Empty, Null, dates and long fractions
'> True
'> False
'> 
'> 
'> 1/5/2024
'> 0.3
'> n=1.5 True	
'> t 1:04:05 PM 1/5/2024 1:04:05 PM
Dim e
Print True
Print 1 > 2
Print e
Print Null
Print DateSerial(2024, 1, 5)
Print 0.1 + 0.2
Print "n="; 1.5; " "; True, Null
Print "t " & TimeSerial(13, 4, 5) & " " & #1/5/2024 13:04:05#
