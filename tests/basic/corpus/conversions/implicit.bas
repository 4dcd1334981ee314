' Texts that hold numbers take part in arithmetic; True is -1
'> 3
'> 0
'> -5
Print "1" + 2
Print True + 1
Print -"5"
