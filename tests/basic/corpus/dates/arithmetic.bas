' Adding days to a date and subtracting dates count in days
'> 2/1/2024
'> 31
'> 3/9/2024
'> 3/10/2024 12:00:00 PM
'> 1/1/2024
'> Date
Dim d
d = DateSerial(2024, 1, 31) + 1
Print FormatDateTime(d, vbShortDate)
Print DateSerial(2024, 3, 1) - DateSerial(2024, 1, 30)
Print DateSerial(2024, 3, 10) - 1
Print #3/9/2024# + 1.5
Print 1 + DateSerial(2023, 12, 31)
Print TypeName(Now - 1)
