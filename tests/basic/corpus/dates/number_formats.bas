' FormatNumber, FormatCurrency, FormatPercent and numeric Format patterns
'> 1,234.57
'> 1
'> .25
'> (5.00)
'> 1234.57
'> $1,234.50
'> 25.60%
'> 1,234.50
'> 005
'> 50%
Print FormatNumber(1234.567, 2)
Print FormatNumber(0.5, 0)
Print FormatNumber(0.25, 2, False)
Print FormatNumber(-5, 2, , True)
Print FormatNumber(1234.567, 2, , , False)
Print FormatCurrency(1234.5)
Print FormatPercent(0.256)
Print Format(1234.5, "#,##0.00")
Print Format(5, "000")
Print Format(0.5, "0%")
