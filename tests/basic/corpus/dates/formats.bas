' FormatDateTime with its named formats, Format patterns and the fixed layouts
'> 1/5/2024 1:04:05 PM
'> 1/5/2024
'> Friday, January 5, 2024
'> 1:04:05 PM
'> 13:04
'> 2024-01-05
'> 20240105
'> 05.01.24
'> Friday 5 January
'> 13:04:05
Dim d
d = DateAdd("s", 13 * 3600 + 4 * 60 + 5, DateSerial(2024, 1, 5))
Print FormatDateTime(d, vbGeneralDate)
Print FormatDateTime(d, vbShortDate)
Print FormatDateTime(d, vbLongDate)
Print FormatDateTime(d, vbLongTime)
Print FormatDateTime(d, vbShortTime)
Print Format(d, "yyyy-mm-dd")
Print Format(d, vbYYYYMMDD)
Print Format(d, vbDDdotMMdotYY)
Print Format(d, "dddd d mmmm")
Print Format(d, "hh:nn:ss")
