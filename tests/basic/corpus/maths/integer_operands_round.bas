' \ and Mod round their operands to whole numbers first
'! gap \ and Mod are emitted as Math.trunc(a / b) and %, without rounding the operands
'> 4
'> 1
'> 0
Print 7.5 \ 2
Print 7 Mod 2.5
Print 7.5 Mod 2
