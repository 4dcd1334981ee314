' MidB and RightB count two bytes per character
'> bc
'> cd
'> 6
Print MidB("abcd", 3, 4)
Print RightB("abcd", 4)
Print LenB("abc")
