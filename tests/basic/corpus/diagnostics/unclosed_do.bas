' A Do without Loop
'! error Line 3: 'Do' without 'Loop'
Do
  x = 1
