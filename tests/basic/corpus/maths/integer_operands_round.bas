' \ and Mod round their operands to whole numbers first
'> 4
'> 1
'> 0
Print 7.5 \ 2
Print 7 Mod 2.5
Print 7.5 Mod 2
