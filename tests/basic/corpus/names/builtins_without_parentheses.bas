' Built-in functions without arguments are called by their name alone; Date, String and Array reach the runtime
'> date and time
'> 1899
'> yes
'> ---
'> 2
Dim d, n, t, r
d = Date
n = Now
t = Time
r = Rnd
If Hour(d) = 0 And IsDate(n) Then Print "date and time"
Print Year(t)
If r >= 0 And r < 1 Then Print "yes"
Print String(3, "-")
Print UBound(Array(1, 2, 3))
