' Rnd gives numbers from 0 up to 1; a negative argument restarts the same sequence
'> in range
'> repeats
'> same last
Dim i, r, ok
ok = True
For i = 1 To 200
  r = Rnd
  If r < 0 Or r >= 1 Then ok = False
Next
If ok Then Print "in range"
Dim a, b, c, d
a = Rnd(-3) : b = Rnd()
c = Rnd(-3) : d = Rnd()
If a = c And b = d Then Print "repeats"
If Rnd(0) = d Then Print "same last"
