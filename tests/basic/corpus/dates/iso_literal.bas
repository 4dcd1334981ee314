' A date literal in year-month-day form is a local date like any other
'> 2024 3 10 0
Dim d
d = #2024-03-10#
Print Year(d) & " " & Month(d) & " " & Day(d) & " " & Hour(d)
