' Date literals between # signs are month/day/year, also with a time
'> 2024 1 5
'> 13 4 5
Dim d
d = #1/5/2024#
Print Year(d) & " " & Month(d) & " " & Day(d)
d = #1/5/2024 13:04:05#
Print Hour(d) & " " & Minute(d) & " " & Second(d)
