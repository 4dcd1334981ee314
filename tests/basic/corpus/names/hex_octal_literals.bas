' &H and &O literals, a long hex literal with its & suffix, and numbers with a type suffix
'> 255 15 65535
'> 10 2.5
Print &HFF & " " & &O17 & " " & &HFFFF&
Print 10& & " " & 2.5#
