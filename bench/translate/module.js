// A generated BASIC module of about LINES lines, for the benches.
"use strict";

function module_(lines) {
  const out = ["Dim table(100), total", "Const LIMIT = 50"];
  let n = 0;
  for (;;) {
    n++;
    const block = [
      `Function Calc${n}(a, b)`,
      `  Dim i, s`,
      `  s = ""`,
      `  For i = 1 To a Step 2`,
      `    If i Mod 3 = 0 Then`,
      `      s = s & i & ","`,
      `    ElseIf i > LIMIT Then`,
      `      Exit For`,
      `    Else`,
      `      table(i Mod 100) = table(i Mod 100) + b ^ 2 \\ 3`,
      `    End If`,
      `  Next`,
      `  Do While Len(s) < 10`,
      `    s = s & "x" ' pad`,
      `  Loop`,
      `  Select Case a`,
      `    Case 1, 2: Calc${n} = "low"`,
      `    Case 3 To 9: Calc${n} = Mid(s, 1, 3)`,
      `    Case Is > 100: Calc${n} = UCase(s)`,
      `    Case Else: Calc${n} = s`,
      `  End Select`,
      `End Function`,
      `Sub Show${n}()`,
      `  MsgBox "Result: " & Calc${n}(${n % 20}, 2), 0, "Bench"`,
      `End Sub`,
    ];
    if (out.length + block.length > lines) break;
    out.push(...block);
  }
  while (out.length < lines) out.push("' filler");
  return out.join("\n");
}

module.exports = { module_ };
