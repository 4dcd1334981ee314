' A character that is no part of the language
'! error Line 4: Unexpected character '~'
x = 1
y = x ~ 2
Print y
