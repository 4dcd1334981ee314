' Adding days to a date and subtracting dates count in days
'! gap + and - on dates are JavaScript's: a date plus a number joins texts, a difference is in milliseconds
'> 2/1/2024
'> 31
Dim d
d = DateSerial(2024, 1, 31) + 1
Print FormatDateTime(d, vbShortDate)
Print DateSerial(2024, 3, 1) - DateSerial(2024, 1, 30)
