' A While without Wend
'! error Line 3: 'While' without 'Wend'
While x < 3
  x = x + 1
