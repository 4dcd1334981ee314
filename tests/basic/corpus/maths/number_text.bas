' Numbers print with at most 15 significant digits, as BASIC shows them
'> 0.3
'> 0.333333333333333
'> 10000000000
'> 1E+21
Print CStr(0.1 + 0.2)
Print CStr(1 / 3)
Print CStr(100000 * 100000)
Print CStr(1E+21)
