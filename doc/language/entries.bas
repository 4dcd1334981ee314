' The entries of the language reference, one example program each.
' An entry starts with a line "' == KIND NAME" and may give its own
' signature and text ("' == KIND NAME | SIGNATURE | TEXT"); without them
' they come from the call tips (data/lang/strTable_English.txt), so the
' page says what the code editor says. The lines of an entry up to the
' next "' ==" are a program of the BASIC corpus: its "'>" lines are what
' it prints, and tests/basic/reference.test.js runs every one.
' KIND: statement, function, global (a JavaScript global), operator, object (Err),
' app (what a generated app gives the code).

' == statement Dim
'> 0 3
Dim count, names(2)
count = 0
Print count & " " & UBound(names) + 1

' == statement ReDim
'> 4 b
Dim list(1)
list(0) = "a": list(1) = "b"
ReDim Preserve list(4)
Print UBound(list) & " " & list(1)

' == statement Const
'> 9.42
Const Pi = 3.14
Print Pi * 3

' == statement Option Explicit
'> 1
Option Explicit
Dim x
x = 1
Print x

' == statement Sub
'> Hello, Ann
Sub Greet(name)
  Print "Hello, " & name
End Sub
Greet "Ann"

' == statement Function
'> 7
Function Add(a, b)
  Add = a + b
End Function
Print Add(3, 4)

' == statement Call
'> called
Sub Ping()
  Print "called"
End Sub
Call Ping()

' == statement If
'> big
n = 12
If n > 10 Then
  Print "big"
Else
  Print "small"
End If

' == statement ElseIf
'> medium
n = 5
If n > 10 Then
  Print "big"
ElseIf n > 3 Then
  Print "medium"
Else
  Print "small"
End If

' == statement For
'> 1 3 5
s = ""
For i = 1 To 5 Step 2
  s = s & i & " "
Next
Print Trim(s)

' == statement For Each | For Each element In list ... Next | Repeats the block for every element of a list or array.
'> red
'> green
For Each c In Array("red", "green")
  Print c
Next

' == statement Do
'> 1 2 3
s = ""
i = 0
Do While i < 3
  i = i + 1
  s = s & i & " "
Loop
Print Trim(s)

' == statement Loop
'> 8
n = 1
Do
  n = n * 2
Loop Until n > 5
Print n

' == statement Until
'> 3
i = 0
Do Until i = 3
  i = i + 1
Loop
Print i

' == statement While
'> 10
total = 0
i = 1
While i <= 4
  total = total + i
  i = i + 1
Wend
Print total

' == statement Select Case
'> two or three
n = 3
Select Case n
  Case 1
    Print "one"
  Case 2, 3
    Print "two or three"
  Case Else
    Print "other"
End Select

' == statement Case
'> teen
age = 15
Select Case age
  Case Is < 13
    Print "child"
  Case 13 To 19
    Print "teen"
  Case Else
    Print "adult"
End Select

' == statement Exit
'> 4
For i = 1 To 10
  If i * i > 10 Then Exit For
Next
Print i

' == statement Set
'> 2
Set d = CreateList()
Print d.length
Function CreateList()
  CreateList = Array(1, 2)
End Function

' == statement Let
'> 5
Let x = 5
Print x

' == statement Erase
'> 3 True
Dim scores(2)
scores(0) = 7
Erase scores
Print UBound(scores) + 1 & " " & IsEmpty(scores(0))

' == statement Print
'> 3 apples
Print 3 & " apples"

' == statement With | With object ... End With | Lets the statements up to End With name members of the object with a leading point.
'> 3
Set list = Array(1, 2, 3)
With list
  Print .length
End With

' == statement Class | Class name ... End Class | Declares a class with its own variables, Subs, Functions and Property procedures; New makes an object of it.
'> Rex says woof
Class Dog
  Public Name
  Function Speak()
    Speak = Name & " says woof"
  End Function
End Class
Set d = New Dog
d.Name = "Rex"
Print d.Speak()

' == statement Property | Property Get|Let|Set name[(value)] ... End Property | Inside a Class, declares a value that code reads (Get) or sets (Let, Set) like a variable.
'> 42
Class Box
  Private v
  Property Get Size()
    Size = v
  End Property
  Property Let Size(n)
    v = n
  End Property
End Class
Set b = New Box
b.Size = 42
Print b.Size

' == statement Default | Public Default Function|Sub|Property Get name[(arguments)] | Inside a Class, marks the one member that an object of it stands for: where a value is expected the object gives that member's value, and object(arguments) calls it.
'> 3 49
Class Squares
  Public Default Function Square(n)
    Square = n * n
  End Function
End Class
Class Counter
  Public Default Property Get Value
    Value = 3
  End Property
End Class
Set c = New Counter
Set sq = New Squares
Print c & " " & sq(7)

' == statement Try | Try ... Catch err ... Finally ... End Try | Runs the block; an error in it goes to the Catch block, and the Finally block runs either way.
'> caught 11
'> done
Try
  x = 1 / 0
Catch e
  Print "caught " & e.number
Finally
  Print "done"
End Try

' == statement Catch
'> Bad value
Try
  Throw "Bad value"
Catch e
  Print e
End Try

' == statement Throw | Throw value | Raises an error with the value; a Catch block receives it.
'> stop
Try
  Throw "stop"
Catch e
  Print e
End Try

' == statement On Error
'> 11 Division by zero
'> 0
On Error Resume Next
x = 1 / 0
Print Err.Number & " " & Err.Description
On Error GoTo 0
Print Err.Number

' == statement Sleep
'> before
'> after
Async Sub Main()
  Print "before"
  Sleep 10
  Print "after"
End Sub

' == statement Async | Async Sub|Function name(...) | Declares a procedure that can wait (with Sleep, or Await on a promise) without holding up the page.
'> 3
Async Function Later(n)
  Sleep 1
  Later = n
End Function
Async Sub Main()
  v = Await Later(3)
  Print v
End Sub

' == statement Await | Await expression | Inside an Async procedure, waits for a promise and gives its value.
'> ready
Async Function Ready()
  Sleep 1
  Ready = "ready"
End Function
Async Sub Main()
  Print Await Ready()
End Sub

' == statement Execute
'> 6
Execute("x = 2 * 3")
Print x

' == statement Chain
'! navigates other.html
Chain "other.html"

' == statement WaitCursor
'> on
WaitCursor True
Print "on"
WaitCursor False

' == statement JavaScript | JavaScript ... End JavaScript | Puts JavaScript into the code as it stands; names it declares can be used from BASIC.
'> 5
JavaScript
var five = 2 + 3;
End JavaScript
Print five

' == statement Rem | Rem text, or ' text | A comment: the rest of the line is not code.
'> 1
Rem This line does nothing
x = 1 ' and this comment neither
Print x

' == operator + | a + b | Adds numbers; two texts are joined.
'> 5
Print 2 + 3

' == operator - | a - b, -a | Subtracts, or negates a number.
'> -1
Print 2 - 3

' == operator * | a * b | Multiplies.
'> 12
Print 3 * 4

' == operator / | a / b | Divides; dividing by zero is error 11 (Division by zero).
'> 2.5
Print 5 / 2

' == operator \ | a \ b | Divides whole numbers, dropping the remainder.
'> 2
Print 7 \ 3

' == operator Mod | a Mod b | The remainder of a whole-number division.
'> 1
Print 7 Mod 3

' == operator ^ | a ^ b | Raises a to the power b.
'> 8
Print 2 ^ 3

' == operator & | a & b | Joins two values as texts.
'> 3 items
Print 3 & " items"

' == operator = | a = b | Compares for equality (and assigns at the start of a statement). Texts compare exactly; Empty equals 0 and "".
'> True
Print 2 = 2

' == operator <> | a <> b | True when the values differ.
'> True
Print "a" <> "b"

' == operator < | a < b, a <= b, a > b, a >= b | Order comparisons: numbers by value, texts by their characters; Empty counts as 0 or "".
'> True False
Print (1 < 2) & " " & ("b" < "a")

' == operator Is | a Is b | True when two names refer to the same object.
'> True
Set a = Array(1)
Set b = a
Print a Is b

' == operator And | a And b | True when both are true.
'> False
Print True And False

' == operator Or | a Or b | True when either is true.
'> True
Print True Or False

' == operator Xor | a Xor b | True when exactly one is true.
'> True
Print True Xor False

' == operator Not | Not a | True when a is false.
'> False
Print Not True

' == operator Eqv | a Eqv b | True when both are true or both are false.
'> True
Print False Eqv False

' == operator Imp | a Imp b | Implication: False only when a is true and b is false; on whole numbers it works bit by bit.
'> False
Print True Imp False

' == object Err | Err.Number, Err.Description, Err.Source, Err.Raise number[, source[, description]], Err.Clear | The last error that On Error Resume Next or a Catch took: its number and text; Raise raises an error of your own, Clear forgets it.
'> 1000 Out of stock
'> 0
On Error Resume Next
Err.Raise 1000, "Shop", "Out of stock"
Print Err.Number & " " & Err.Description
Err.Clear
Print Err.Number

' == function Abs
'> 3.5
Print Abs(-3.5)

' == function Ajax
'! server
'> POST hi
Ajax ServerUrl & "/echo", "POST", "hi", GetRef("Answered")
Sub Answered(text)
  Print text
End Sub

' == function Asc
'> 65
Print Asc("A")

' == function Atn
'> 3.14159
Print Round(4 * Atn(1), 5)

' == function CBool
'> True
Print CBool(5)

' == function CByte
'> 200
Print CByte("200")

' == function CCur
'> 12.3457
Print CCur("12.34567")

' == function CDate
'> 2024
Print Year(CDate("2024-03-01"))

' == function CDbl
'> 3.75
Print CDbl("3.75")

' == function ChangeForm
'! element Form1
'! element Form2
'> Form2
ChangeForm Form2
Print TarnCurrentForm.id

' == function Chr
'> B
Print Chr(66)

' == function CInt
'> 4
Print CInt(3.6)

' == function CLng
'> 100000
Print CLng("100000")

' == function ClearTimeout
'> cancelled
id = SetTimeout(GetRef("Never"), 50)
ClearTimeout id
Print "cancelled"
Sub Never()
  Print "not printed"
End Sub

' == function ClearInterval
'> 3
Dim ticks, timer
ticks = 0
timer = SetInterval(GetRef("Tick"), 1)
Sub Tick()
  ticks = ticks + 1
  If ticks = 3 Then
    ClearInterval timer
    Print ticks
  End If
End Sub

' == function Cos
'> 1
Print Cos(0)

' == function CSng
'> 1.5
Print CSng("1.5")

' == function CStr
'> 42!
Print CStr(42) & "!"

' == function Date
'> True
Print IsDate(Date())

' == function DateAdd
'> 3/31/2024
Print DateAdd("d", 30, DateSerial(2024, 3, 1))

' == function DateDiff
'> 29
Print DateDiff("d", DateSerial(2024, 2, 1), DateSerial(2024, 3, 1))

' == function DatePart
'> 1
Print DatePart("q", DateSerial(2024, 2, 10))

' == function DateSerial
'> 2/29/2024
Print DateSerial(2024, 2, 29)

' == function DateValue
'> 12
Print Month(DateValue("December 25, 2024"))

' == function Day
'> 25
Print Day(DateSerial(2024, 12, 25))

' == function Eval
'> 14
Print Eval("2 + 3 * 4")

' == function Exp
'> 2.718
Print Round(Exp(1), 3)

' == function Filter
'> apple,grape
Print Join(Filter(Array("apple", "pear", "grape"), "ap"), ",")

' == function Fix
'> -3
Print Fix(-3.7)

' == function Format
'> 3.14
Print Format(3.14159, "0.00")

' == function FormatCurrency
'> $1,234.50
Print FormatCurrency(1234.5)

' == function FormatDateTime
'> 3/1/2024
Print FormatDateTime(DateSerial(2024, 3, 1), vbShortDate)

' == function FormatNumber
'> 1,234.57
Print FormatNumber(1234.567, 2)

' == function FormatPercent
'> 25.00%
Print FormatPercent(0.25)

' == function GetJSON
'! server
'> 2
GetJSON ServerUrl & "/data.json", "", GetRef("Loaded")
Sub Loaded(data)
  Print UBound(data.items) + 1
End Sub

' == function GetLocale
'> en-US
Print GetLocale()

' == function GetRef
'> twice 4
Function Twice(n)
  Twice = n * 2
End Function
Set f = GetRef("Twice")
Print "twice " & f(2)

' == function GetURLParameter
'! search ?user=ann
'> ann
Print GetURLParameter("user")

' == function Hex
'> FF
Print Hex(255)

' == function Hour
'> 14
Print Hour(TimeSerial(14, 30, 0))

' == function IndexOf
'> 1
Print IndexOf(Array("a", "b", "c"), "b")

' == function InputBox
'> Hello, Ann
answer = InputBox("Your name?", "Welcome", "Ann")
If answer <> "" Then Print "Hello, " & answer

' == function InStr
'> 4
Print InStr("abcdef", "de")

' == function InStrRev
'> 4
Print InStrRev("a.b.c", ".")

' == function Int
'> -4
Print Int(-3.2)

' == function IsArray
'> True False
Print IsArray(Array(1)) & " " & IsArray(1)

' == function IsDate
'> True False
Print IsDate("2024-01-31") & " " & IsDate("not a date")

' == function IsEmpty
'> True
Dim v
Print IsEmpty(v)

' == function IsNull
'> True
Print IsNull(Null)

' == function IsNumeric
'> True False
Print IsNumeric("12.5") & " " & IsNumeric("abc")

' == function IsObject
'> True False
Class Point
  Public X
End Class
Set p = New Point
Print IsObject(p) & " " & IsObject(5)

' == function Join
'> a-b-c
Print Join(Array("a", "b", "c"), "-")

' == function LBound
'> 0
Dim items(3)
Print LBound(items)

' == function LCase
'> hello
Print LCase("HeLLo")

' == function Left
'> Kes
Print Left("Kestrel", 3)

' == function LeftB
'> Ke
Print LeftB("Kestrel", 4)

' == function Len
'> 7
Print Len("Kestrel")

' == function LenB
'> 14
Print LenB("Kestrel")

' == function Log
'> 1
Print Log(Exp(1))

' == function Log10
'> 3
Print Log10(1000)

' == function LTrim
'> [x  ]
Print "[" & LTrim("  x  ") & "]"

' == function Mid
'> str
Print Mid("Kestrel", 3, 3)

' == function MidB
'> st
Print MidB("Kestrel", 5, 4)

' == function Minute
'> 30
Print Minute(TimeSerial(14, 30, 0))

' == function Month
'> 7
Print Month(DateSerial(2024, 7, 4))

' == function MonthName
'> March Mar
Print MonthName(3) & " " & MonthName(3, True)

' == function MsgBox
'> Saved
'> shown
MsgBox "Saved", vbInformation, "Kestrel"
Print "shown"

' == function Now
'> True
Print IsDate(Now())

' == function Oct
'> 10
Print Oct(8)

' == function Push
'> 3
Dim list
list = Array(1, 2)
Push list, 3
Print UBound(list) + 1

' == function ReadFile | ReadFile(filename) | Returns the content of a file of the app (in a browser; the example reads nothing outside one).
'> text
' The file must be in the app's folder, added to the project's extra files.
If False Then Print ReadFile("notes.txt")
Print "text"

' == function Replace
'> a+b+c
Print Replace("a b c", " ", "+")

' == function RGB
'> rgb(255,0,0)
Print RGB(255, 0, 0)

' == function Right
'> rel
Print Right("Kestrel", 3)

' == function RightB
'> el
Print RightB("Kestrel", 4)

' == function Rnd
'> True
r = Rnd()
Print r >= 0 And r < 1

' == function Round
'> 3.14
Print Round(3.14159, 2)

' == function RTrim
'> [  x]
Print "[" & RTrim("  x  ") & "]"

' == function Second
'> 45
Print Second(TimeSerial(14, 30, 45))

' == function SetTimeout
'> later
SetTimeout GetRef("Later"), 10
Sub Later()
  Print "later"
End Sub

' == function SetInterval
'> tick
Dim t
t = SetInterval(GetRef("Tick"), 10)
Sub Tick()
  Print "tick"
  ClearInterval t
End Sub

' == function Sgn
'> -1 0 1
Print Sgn(-5) & " " & Sgn(0) & " " & Sgn(2)

' == function Sin
'> 0
Print Sin(0)

' == function Sort
'> 1,2,3
Dim nums
nums = Array(3, 1, 2)
Sort nums
Print Join(nums, ",")

' == function Space
'> [   ]
Print "[" & Space(3) & "]"

' == function Speak
'> spoken
' In a browser the device reads the text aloud; elsewhere nothing happens.
Speak "Welcome"
Print "spoken"

' == function Splice
'> a,x,d
Dim letters
letters = Array("a", "b", "c", "d")
Splice letters, 1, 2, "x"
Print Join(letters, ",")

' == function Split
'> 3 b
parts = Split("a,b,c", ",")
Print UBound(parts) + 1 & " " & parts(1)

' == function Sql
'! sqlite
'> 2
Dim db
db = SqlOpenDatabase("shop")
Sql db, Array("CREATE TABLE IF NOT EXISTS t(n)", "DELETE FROM t", "INSERT INTO t VALUES(1)", "INSERT INTO t VALUES(2)", Array("SELECT COUNT(*) AS c FROM t", GetRef("Counted")))
Sub Counted(transaction, results)
  Print results.rows.item(0).c
End Sub

' == function SqlOpenDatabase
'! sqlite
'> opened
Dim db
db = SqlOpenDatabase("notes")
If IsObject(db) Then Print "opened"

' == function SQLExport
'! sqlite
'> exp 1
Dim db
Sub Main()
  Set db = SqlOpenDatabase("exp")
  Sql db, Array("CREATE TABLE t(n)"), GetRef("Created")
End Sub
Sub Created()
  SQLExport db, "exp", GetRef("Exported")
End Sub
Sub Exported(record)
  Print record.dbname & " " & (UBound(record.ddl.tables) + 1)
End Sub

' == function SQLImport
'! sqlite
'> imported True
Dim db
Sub Main()
  Set db = SqlOpenDatabase("imp")
  Sql db, Array("CREATE TABLE t(n)"), GetRef("Created")
End Sub
Sub Created()
  SQLExport db, "imp", GetRef("Exported")
End Sub
Sub Exported(record)
  record.dbname = "copy.db"
  SQLImport record, GetRef("Imported")
End Sub
Sub Imported(copy, done)
  Print "imported " & CStr(done)
End Sub

' == function SQLDump
'! sqlite
'> True
Dim db
db = SqlOpenDatabase("dump")
Sql db, Array("CREATE TABLE IF NOT EXISTS t(n)")
SQLDump db, GetRef("Dumped")
Sub Dumped(text)
  Print InStr(text, "CREATE TABLE") > 0
End Sub

' == function Sqr
'> 12
Print Sqr(144)

' == function StrComp
'> -1 0 1
Print StrComp("a", "b") & " " & StrComp("a", "a") & " " & StrComp("b", "a")

' == function StrReverse
'> lertseK
Print StrReverse("Kestrel")

' == function SysInfo
'> True
Print Len(CStr(SysInfo(10))) >= 0

' == function Tan
'> 1
Print Round(Tan(Atn(1)), 6)

' == function Time
'> True
Print IsDate(Time())

' == function TimeSerial
'> 2:30:00 PM
Print TimeSerial(14, 30, 0)

' == function TimeValue
'> 18
Print Hour(TimeValue("6:15 PM"))

' == function Trim
'> [x]
Print "[" & Trim("  x  ") & "]"

' == function TypeName
'> Integer String Double
Print TypeName(1) & " " & TypeName("a") & " " & TypeName(3 / 3)

' == function UBound
'> 4
Dim cells(4)
Print UBound(cells)

' == function UCase
'> HELLO
Print UCase("hello")

' == function VarType
'> 8
Print VarType("text")

' == function Weekday
'> 1
Print Weekday(DateSerial(2024, 3, 3))

' == function WeekdayName
'> Sunday
Print WeekdayName(1)

' == function Year
'> 2024
Print Year(DateSerial(2024, 5, 1))

' == operator ANDb | a ANDb b | The bitwise And of two whole numbers.
'> 4
Print 12 ANDb 6

' == operator ORb | a ORb b | The bitwise Or of two whole numbers.
'> 14
Print 12 ORb 6

' == operator XORb | a XORb b | The bitwise exclusive Or of two whole numbers.
'> 10
Print 12 XORb 6

' == operator NOTb | NOTb a | The bitwise Not of a whole number.
'> -1
Print NOTb 0

' == function PlaySound
'> played
' In a browser the file of the app plays; elsewhere nothing happens.
PlaySound "click.mp3"
Print "played"

' == function Snackbar
'! element body
'> shown
Snackbar "Saved"
Print "shown"

' == function Array
'> 3
Print UBound(Array(1, 2, 3)) + 1

' == function String
'> ***
Print String(3, "*")

' == global Boolean
'> True
Print Boolean(1)

' == global Number
'> 42
Print Number("42")

' == global parseInt
'> 255
Print parseInt("ff", 16)

' == global parseFloat
'> 3.5
Print parseFloat("3.5kg")

' == global isNaN
'> True
Print isNaN(Number("x"))

' == global isFinite
'> True
Print isFinite(10)

' == global encodeURIComponent
'> a%20b%26c
Print encodeURIComponent("a b&c")

' == global decodeURIComponent
'> a b&c
Print decodeURIComponent("a%20b%26c")

' == global encodeURI
'> a%20b?x=1
Print encodeURI("a b?x=1")

' == global decodeURI
'> a b?x=1
Print decodeURI("a%20b?x=1")

' == global escape
'> a%20b
Print escape("a b")

' == global unescape
'> a b
Print unescape("a%20b")

' == global RegExp
'> True
Set re = RegExp("^[0-9]+$")
Print re.test("123")

' == global Object
'> Ann
Set o = Object()
o.name = "Ann"
Print o.name

' == global TypeError
'> wrong type
Try
  Throw TypeError("wrong type")
Catch e
  Print e.message
End Try

' == global RangeError
'> too big
Print RangeError("too big").message

' == global ReferenceError
'> no such name
Print ReferenceError("no such name").message

' == global SyntaxError
'> cannot parse
Print SyntaxError("cannot parse").message

' == global EvalError
'> failed
Print EvalError("failed").message

' == global URIError
'> bad address
Print URIError("bad address").message

' == app Sub Main | Sub Main() ... End Sub | Runs when the app starts, after the module's own statements and before the window has loaded.
'> module
'> main
'> loaded
Sub window_onload()
  Print "loaded"
End Sub
Sub Main()
  Print "main"
End Sub
Print "module"

' == app Controls | id.member | Every form and control of the project is a name in the code: its id. Its members are those of the page element it is made of (see Members by component); the handbook's Controls in code shows how code reads and changes a button, a text box, a label, a list, a select and an image, and fills a list at run time.
'! element Label1
'! fire Button1 click
'> ready
'> Hello
Sub Main()
  Label1.textContent = "ready"
  Print Label1.textContent
End Sub
Sub Button1_Click()
  Label1.textContent = "Hello"
  Print Label1.textContent
End Sub

' == app Events | Sub id_onevent() or Sub id_Click() | A Sub named after a control and an event handles it: id_onclick (as the events row of the property grid writes it) or the classic id_Click, id_DblClick, id_Change, id_GotFocus and id_LostFocus.
'! fire Button1 click
'> clicked 1
Dim clicks
clicks = 0
Sub Button1_Click()
  clicks = clicks + 1
  Print "clicked " & clicks
End Sub

' == app Window events | Sub window_onevent() | A Sub named window_on followed by an event handles the window's own event: window_onload, window_onresize, window_onhashchange...
'! fire window resize
'> resized
Sub window_onresize()
  Print "resized"
End Sub

' == app Forms | ChangeForm form, TarnCurrentForm, form.onshow | An app shows one form at a time. ChangeForm shows another one (by its id or its name as a text); TarnCurrentForm is the form shown; a form's onshow runs each time it is shown.
'! element Form1, Form2
'> shown Form2
Sub Shown()
  Print "shown " & TarnCurrentForm.id
End Sub
Sub Main()
  Form2.onshow = GetRef("Shown")
  ChangeForm "Form2"
End Sub

' == app App values | AppTitle, AppVersion, AppLegalCopyright, BuildCounter, TarnVersion, AppBuildStamp | The project's title, version and copyright as the app was built, how often it was built, and the version of the runtime.
'! appinfo {"title": "Shop", "version": "1.2", "copyright": "(c) me", "buildCounter": 7, "tarnVersion": "9.5.3", "buildStamp": "S1"}
'> Shop 1.2
Sub Main()
  Print AppTitle & " " & AppVersion
End Sub
