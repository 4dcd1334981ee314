' The fixed date layouts are Format patterns; FormatDateTime takes them too
'> 05.01.2024
'> 24/01/05
'> 05/01/24
'> 2024-01-05
'> 2024-01-05
Dim d : d = DateSerial(2024, 1, 5)
Print Format(d, vbDDdotMMdotYYYY)
Print Format(d, vbYYslashMMslashDD)
Print Format(d, vbDDslashMMslashYY)
Print Format(d, vbYYYYhyphenMMhyphenDD)
Print FormatDateTime(d, vbYYYYhyphenMMhyphenDD)
