' Push, Splice, Sort (binary order: capitals first) and IndexOf on lists
'> 4 a b c d
'> b
'> a c d
'> 1 2 10 20
'> Pear apple zebra
'> 1 -1
Dim l()
l = Array("a", "b", "c")
Print Push(l, "d") & " " & Join(l, " ")
Print Join(Splice(l, 1, 1), "")
Print Join(l, " ")
Dim n()
n = Array(10, 2, 20, 1)
Sort n
Print Join(n, " ")
Dim w()
w = Array("zebra", "Pear", "apple")
Sort w
Print Join(w, " ")
Print IndexOf(l, "c") & " " & IndexOf(l, "z")
