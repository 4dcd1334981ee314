' The page's locale drives number and date texts and the names of months and days
'! locale de-DE
'> 1.234,50
'> März
'> Montag
'> 5.1.2024
Print FormatNumber(1234.5, 2)
Print MonthName(3)
Print WeekdayName(2)
Print FormatDateTime(DateSerial(2024, 1, 5), vbShortDate)
