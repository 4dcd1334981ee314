' Date literals: month/day/year, year-month-day, month names, two-digit years, times with AM/PM, a time alone on day zero
'> 2024-3-10 0:0:0
'> 2024-3-10 0:0:0
'> 2024-3-10 0:0:0
'> 2024-1-5 0:0:0
'> 1999-1-5 0:0:0
'> 2024-2-29 14:30:0
'> 1899-12-30 0:5:0
'> 1899-12-30 23:59:59
Function Parts(d)
  Parts = Year(d) & "-" & Month(d) & "-" & Day(d) & " " & Hour(d) & ":" & Minute(d) & ":" & Second(d)
End Function
Print Parts(#3/10/2024#)
Print Parts(#March 10, 2024#)
Print Parts(#10 Mar 2024#)
Print Parts(#1/5/24#)
Print Parts(#1/5/99#)
Print Parts(#2024-02-29 2:30 PM#)
Print Parts(#12:05 AM#)
Print Parts(#23:59:59#)
