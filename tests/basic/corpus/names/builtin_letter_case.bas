' Built-in words in any letter case: functions, constants and operators
'> ABC
'> 3
'> 2
'> yes
Print ucase("abc")
Print LEN("abc")
Print len(VBCRLF)
If TRUE and not FALSE Then Print "yes"
