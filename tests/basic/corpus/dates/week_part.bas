' DatePart of weeks by the first-week rules
'> 1 1 53
'> 2 1
Dim d : d = DateSerial(2021, 1, 1)
Print DatePart("ww", d) & " " & DatePart("ww", d, vbMonday, vbFirstJan1) & " " & DatePart("ww", d, vbMonday, vbFirstFourDays)
d = DateSerial(2021, 1, 4)
Print DatePart("ww", d) & " " & DatePart("ww", d, vbMonday, vbFirstFullWeek)
