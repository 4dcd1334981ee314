' A hex literal of up to four digits is an Integer: &HFFFF is -1, &H8000 is -32768
'> -1 -32768 32767
Print &HFFFF & " " & &H8000 & " " & &H7FFF
