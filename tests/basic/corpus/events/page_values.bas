' Values from the page without a browser: URL parameters, locale, InputBox, SysInfo, Speak, PlaySound
'! search ?user=ann&n=2
'! locale fr-FR
'> ann 2 []
'> fr-FR
'> Bob
'> True
'> 5
'> no speech no sound
Print GetURLParameter("user") & " " & GetURLParameter("n") & " [" & GetURLParameter("none") & "]"
Print GetLocale()
Print InputBox("Name?", "Title", "Bob")
Print CStr(SysInfo(7))
Try
  x = SysInfo(99)
Catch e
  Print e.number
End Try
Dim s
If Not Speak("hi") Then s = "no speech"
If Not PlaySound("beep") Then s = s & " no sound"
Print s
