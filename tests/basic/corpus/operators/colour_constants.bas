' Colour constants are the CSS texts RGB makes
'> rgb(0,0,0) rgb(255,255,255)
'> 1 1 1 1 1 1
Function Same(a, b)
  If a = b Then Same = 1 Else Same = 0
End Function
Print vbBlack & " " & vbWhite
Print Same(vbGreen, RGB(0, 255, 0)) & " " & Same(vbBlue, RGB(0, 0, 255)) & " " & Same(vbYellow, RGB(255, 255, 0)) & " " & Same(vbMagenta, RGB(255, 0, 255)) & " " & Same(vbCyan, RGB(0, 255, 255)) & " " & Same(RGB(300, -5, 0), vbRed)
