' The numeric values of the button, icon, compare, day, week and type constants
'> 0 1 2 3 4 5
'> 16 32 48 64
'> 0 256 512 768 0 4096
'> 1 2 3 4 5 6 7
'> 0 1 0 1 2 3 0
'> 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 17
'> -1 0 -2
'> [] 11
Print vbOKOnly & " " & vbOKCancel & " " & vbAbortRetryIgnore & " " & vbYesNoCancel & " " & vbYesNo & " " & vbRetryCancel
Print vbCritical & " " & vbQuestion & " " & vbExclamation & " " & vbInformation
Print vbDefaultButton1 & " " & vbDefaultButton2 & " " & vbDefaultButton3 & " " & vbDefaultButton4 & " " & vbApplicationModal & " " & vbSystemModel
Print vbOK & " " & vbCancel & " " & vbAbort & " " & vbRetry & " " & vbIgnore & " " & vbYes & " " & vbNo
Print vbBinaryCompare & " " & vbTextCompare & " " & vbUseSystem & " " & vbFirstJan1 & " " & vbFirstFourDays & " " & vbFirstFullWeek & " " & vbUseSystemDayOfWeek
Print vbEmpty & " " & vbNull & " " & vbInteger & " " & vbLong & " " & vbSingle & " " & vbDouble & " " & vbCurrency & " " & vbDate & " " & vbString & " " & vbObject & " " & vbError & " " & vbBoolean & " " & vbVariant & " " & vbDataObject & " " & vbDecimal & " " & vbByte
Print TristateTrue & " " & TristateFalse & " " & vbUseDefault
Print "[" & vbNullString & "] " & Asc(vbVerticalTab)
