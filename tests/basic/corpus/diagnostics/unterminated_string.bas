' A text without its closing quote
'! error Line 3: Unterminated string
Print "abc
Print 1
