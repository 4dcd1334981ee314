' Print shows values as BASIC texts: booleans, Empty, Null, dates and long fractions
'> True
'> False
'> 
'> 
'> 1/5/2024
'> 0.3
Dim e
Print True
Print 1 > 2
Print e
Print Null
Print DateSerial(2024, 1, 5)
Print 0.1 + 0.2
