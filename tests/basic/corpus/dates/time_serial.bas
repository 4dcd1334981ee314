' TimeSerial builds a time of day, rolling minutes over into hours
'> 13 30 15
'> 1 30 0
Dim t
t = TimeSerial(13, 30, 15)
Print Hour(t) & " " & Minute(t) & " " & Second(t)
t = TimeSerial(0, 90, 0)
Print Hour(t) & " " & Minute(t) & " " & Second(t)
