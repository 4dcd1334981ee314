' A Loop without Do
'! error Line 4: 'Loop' without a matching opening statement
x = 1
Loop Until x > 1
