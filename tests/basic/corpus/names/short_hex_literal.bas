' A hex or octal literal whose value fits 16 bits is an Integer (&HFFFF is -1), else a 32-bit Long; the & suffix makes a Long
'> -1 -32768 32767
'> 65535 65536 -1 -2147483648 2147483647
'> -1 32767 65535
Print &HFFFF & " " & &H8000 & " " & &H7FFF
Print &HFFFF& & " " & &H10000 & " " & &HFFFFFFFF & " " & &H80000000 & " " & &H7FFFFFFF
Print &O177777 & " " & &O77777 & " " & &O177777&
