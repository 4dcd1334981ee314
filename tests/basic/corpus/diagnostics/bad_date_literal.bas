' A date literal that names no day of the calendar is an error of its line
'! error Line 4: Invalid date literal '#2/30/2024#'
Dim d
d = #2/30/2024#
