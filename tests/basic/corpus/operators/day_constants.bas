' The day constants as first day of the week
'> 1 7 6 5 4 3 2
Dim d : d = DateSerial(2024, 1, 7)
Print Weekday(d, vbSunday) & " " & Weekday(d, vbMonday) & " " & Weekday(d, vbTuesday) & " " & Weekday(d, vbWednesday) & " " & Weekday(d, vbThursday) & " " & Weekday(d, vbFriday) & " " & Weekday(d, vbSaturday)
