' DateAdd keeps to the month's end, DateDiff counts crossed boundaries, DatePart
'> 2/29/2024
'> 2/28/2025
'> 1/1/2024 1:30:00 AM
'> 60 2 1
'> 1 -1
'> 1 3 60
'> 3/10/2024 12:00:00 PM
Print CStr(DateAdd("m", 1, DateSerial(2024, 1, 31)))
Print CStr(DateAdd("yyyy", 1, DateSerial(2024, 2, 29)))
Print CStr(DateAdd("n", 90, DateSerial(2024, 1, 1)))
Print DateDiff("d", DateSerial(2024, 1, 1), DateSerial(2024, 3, 1)) & " " & DateDiff("m", DateSerial(2024, 1, 31), DateSerial(2024, 3, 1)) & " " & DateDiff("yyyy", DateSerial(2023, 12, 31), DateSerial(2024, 1, 1))
Print DateDiff("d", DateSerial(2024, 3, 9), DateSerial(2024, 3, 10)) & " " & DateDiff("d", DateSerial(2024, 3, 10), DateSerial(2024, 3, 9))
Print DatePart("q", DateSerial(2024, 2, 1)) & " " & DatePart("m", DateSerial(2024, 3, 15)) & " " & DatePart("y", DateSerial(2024, 2, 29))
Print CStr(DateAdd("h", 12, DateSerial(2024, 3, 10)))
