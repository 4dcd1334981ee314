' A For without Next is reported at the For
'! error Line 3: 'For' without 'Next'
For i = 1 To 3
  Print i
