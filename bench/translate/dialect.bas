' One module that uses the whole BASIC dialect, for the translation benchmark.
Option Explicit
Const LIMIT = 10
Dim table(LIMIT), grid(2, 3), list(), words(), total, text, i, j, k, v, d

Class Account
  Public Balance
  Private mOwner
  Private Sub Class_Initialize()
    Balance = 0
    mOwner = "nobody"
  End Sub
  Sub Deposit(amount)
    Balance = Balance + amount
  End Sub
  Function Doubled()
    Doubled = Balance * 2
  End Function
  Property Get Owner()
    Owner = UCase(mOwner)
  End Property
  Property Let Owner(value)
    mOwner = value
  End Property
End Class

Function Classify(n)
  Select Case n
    Case 1, 2: Classify = "low"
    Case 3 To 9: Classify = "mid"
    Case Is > 100: Classify = "huge"
    Case Else: Classify = "other"
  End Select
End Function

Function Fact(n)
  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)
End Function

Sub Grow(ByRef n, ByVal by)
  n = n + by
End Sub

Sub Leave(url)
  WaitCursor True
  Chain url
End Sub

Sub Fill(count, Optional start = 1)
  Dim n
  For n = 0 To count
    table(n) = start + n ^ 2 \ 3 Mod 7
  Next
End Sub

Async Function Later(x)
  Sleep 1
  Later = x * 2
End Function

Async Sub Run()
  Dim r
  r = Await Later(21)
  Print "later " & r
End Sub

Sub Button1_Click()
  MsgBox "clicked", vbOKOnly, "Title"
End Sub

Sub window_onresize()
  Print SysInfo(2)
End Sub

Sub Main()
  Dim acct As New Account
  Fill LIMIT, 2
  Call Fill(3)
  total = 0
  For Each v In table
    total = total + v
  Next
  For i = LIMIT To 0 Step -2
    If i Mod 4 = 0 Then
      text = text & i
    ElseIf i > 5 Then
      Exit For
    Else
      text = text & "-"
    End If
  Next i
  For i = 0 To 2
    For j = 0 To 3
      grid(i, j) = i * j
  Next j, i
  Grow total, &HFF
  d = #3/10/2024 1:30 PM# + 1
  Execute "window.ran = true"
  WaitCursor False
  ReDim list(2)
  list(0) = "a" : list(1) = "b" : list(2) = "c"
  ReDim Preserve list(4)
  words = Split("one two three", " ")
  text = Join(words, ",") & UBound(list) & LBound(grid, 2)
  Erase table
  k = 0
  Do While k < 3
    k = k + 1
  Loop
  Do
    k = k - 1
    If k = 1 Then Exit Do
  Loop Until k < 0
  While k < 5
    k = k + 1
  Wend
  With acct
    .Deposit 10
    .Owner = "ann"
    Print .Owner & " " & .Doubled()
  End With
  If acct Is Nothing Then Print "none"
  Try
    v = CInt("x")
  Catch e
    Print e.number
    If e.number <> 13 Then Throw
  Finally
    Print "finally"
  End Try
  On Error Resume Next
  v = Sqr(-1)
  On Error GoTo 0
  v = (12 ANDb 10) + (1 ORb 2) + (6 XORb 3) + (NOTb 0)
  v = (True Imp False) Or (True Xor False) And Not False
  d = DateAdd("m", 1, DateSerial(2024, 1, 31))
  text = FormatDateTime(d, vbLongDate) & Format(1234.5, "#,##0.00") & FormatNumber(1.5, 2)
  text = Mid(text, 2, 3) & Left(text, 1) & Right(text, 2) & InStr(text, "a") & Replace(text, "a", "b")
  text = Trim(" x ") & LCase("Y") & String(3, "*") & Chr(65) & Asc("A") & Hex(255) & Len(text)
  v = Round(2.5) + Int(-1.5) + Fix(-1.5) + Abs(-3) + Sgn(-2) + CLng("7") + CDbl("1.5")
  v = IsNumeric("1") And IsDate(Now) And IsArray(list) And Not IsEmpty(v)
  d = Date
  Print "Result: " & Classify(5) & Fact(5) & text & v & total; " "; Year(d)
  Run
End Sub
