' Adding days to a date and subtracting dates count in days
'> 2/1/2024
'> 31
Dim d
d = DateSerial(2024, 1, 31) + 1
Print FormatDateTime(d, vbShortDate)
Print DateSerial(2024, 3, 1) - DateSerial(2024, 1, 30)
