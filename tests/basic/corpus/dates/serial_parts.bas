' DateSerial, its parts, and DateSerial rolling over month and day
'> 2024 2 29
'> 2025 1 31
'> 2024 3 1
'> 2023 12 31
'> 2 Monday Mon
'> February Feb
'> 1
Dim d
d = DateSerial(2024, 2, 29)
Print Year(d) & " " & Month(d) & " " & Day(d)
d = DateSerial(2024, 13, 31)
Print Year(d) & " " & Month(d) & " " & Day(d)
d = DateSerial(2024, 2, 30)
Print Year(d) & " " & Month(d) & " " & Day(d)
d = DateSerial(2024, 1, 0)
Print Year(d) & " " & Month(d) & " " & Day(d)
d = DateSerial(2024, 1, 1)
Print Weekday(d) & " " & WeekdayName(Weekday(d)) & " " & WeekdayName(2, True)
Print MonthName(2) & " " & MonthName(2, True)
Print Weekday(d, vbMonday)
