' DateValue, TimeValue, CDate, Date, Time and Now, and IsDate on them
'> 3 5
'> 14 30
'> 2024 3 5
'> date has no time
'> time lies on day zero
'> now is a date
Print Month(DateValue("March 5, 2024")) & " " & Day(DateValue("March 5, 2024"))
Print Hour(TimeValue("2:30 PM")) & " " & Minute(TimeValue("2:30 PM"))
Dim c
c = CDate("2024-03-05")
Print Year(c) & " " & Month(c) & " " & Day(c)
If Hour(Date) = 0 And Minute(Date) = 0 Then Print "date has no time"
If Year(Time) = 1899 Then Print "time lies on day zero"
If IsDate(Now) And Year(Now) >= 2024 Then Print "now is a date"
