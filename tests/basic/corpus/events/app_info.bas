' The application's values are set by the page before the program starts
'! appinfo {"title": "Shop", "version": "1.2", "copyright": "(c) me", "buildCounter": 7, "tarnVersion": "9.5.3", "buildStamp": "S1"}
'> Shop 1.2 (c) me
'> 7 9.5.3 S1
Sub Main()
  Print AppTitle & " " & AppVersion & " " & AppLegalCopyright
  Print BuildCounter & " " & TarnVersion & " " & AppBuildStamp
End Sub
