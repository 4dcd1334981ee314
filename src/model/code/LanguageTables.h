// The fixed word tables of the BASIC dialect and the JavaScript it mixes
// with, and the call tips of the installation. Built once before the main
// window opens; they live as long as the process.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/host/Host.h"

namespace kestrel {

// One keyword set: its number and its words, each followed by one blank.
struct KeywordSet {
  int number;
  std::string_view words;
};

// 0: statements and reserved words; 1: functions, operators and constants;
// 2: members of objects (mostly with their point); 3: event and entry names;
// 4: global objects (only for the case table).
inline constexpr KeywordSet VB_KW{0,
    "Async Await Call Case Catch Chain Class Const console Dim Do Else ElseIf End Erase "
    "Execute Exit Explicit For Each ForEach Finally Function If JavaScript Let Loop Next On "
    "Option Print ReDim Rem Select Set Sleep Sql Step Sub Then To Try Until WaitCursor Wend "
    "While With abstract arguments Array Boolean break byte char debugger decodeURI "
    "decodeURIComponent default delete double encodeURI encodeURIComponent enum escape "
    "EvalError export extends final float goto Image implements import Infinity instanceof "
    "interface isFinite isNaN jsString long Math NaN native new Tarn null Number Object "
    "package parseFloat parseInt PlaySound private protected public RangeError "
    "ReferenceError RegExp short Snackbar static super switch synchronized SyntaxError this "
    "throw throws transient TypeError typeof undefined unescape URIError var void volatile "};
inline constexpr KeywordSet VB_UKW1{1,
    "Abs Ajax And AppBuildStamp AppLegalCopyright AppTitle AppVersion Array Asc Atn "
    "BuildCounter CBool CByte CCur CDate CDbl ChangeForm Chr CInt CLng ClearTimeout "
    "ClearInterval Cos CSng CStr Date DateAdd DateDiff DatePart DateSerial DateValue Day "
    "Eval Exp Filter Fix Format FormatCurrency FormatDateTime FormatNumber FormatPercent "
    "GetJSON GetLocale GetRef GetURLParameter Hex Hour in Imp IndexOf InputBox InStr "
    "InStrRev Int is IsArray IsDate IsEmpty IsNull IsNumeric IsObject Join LBound LCase Left "
    "LeftB Len LenB location localStorage Log Log10 LTrim Mid MidB Minute Mod Month "
    "MonthName MsgBox Now Not TarnVersion TarnCurrentForm Oct Or Push ReadFile Replace RGB "
    "Right RightB Rnd Round RTrim Second serverStorage sessionStorage SetTimeout SetInterval "
    "Sgn Sin Sort Space Speak Splice Split SQLImport SQLExport SqlOpenDatabase SQLDump Sqr "
    "StrComp String StrReverse SysInfo Tan Time TimeSerial TimeValue Trim TypeName UBound "
    "UCase VarType Weekday ANDb ORb XORb NOTb Xor True False WeekdayName Year TristateFalse "
    "TristateTrue TristateUseDefault vbAbort vbAbortRetryIgnore vbApplicationModal vbArray "
    "vbBinaryCompare vbBoolean vbByte vbCancel vbCR vbCritical vbCRLF vbCurrency "
    "vbDataObject vbDate vbDecimal vbDefaultButton1 vbDefaultButton2 vbDefaultButton3 "
    "vbDefaultButton4 vbDouble vbEmpty vbError vbExclamation vbFalse vbFIRSTFOURDAYS "
    "vbFIRSTFULLWEEK vbFirstJan1 vbFriday vbGeneralDate vbIgnore vbInformation vbInteger "
    "vbLF vbLong vbLongDate vbLongTime vbMonday vbNo vbNull vbNullString vbObject vbOK "
    "vbOKCancel vbOKOnly vbQuestion vbRetry vbRetryCancel vbSaturday vbShortDate vbShortTime "
    "vbSingle vbString vbSunday vbSystemModel vbTab vbTextCompare vbYYYYMMDD vbDDdotMMdotYY "
    "vbDDdotMMdotYYYY vbYYslashMMslashDD vbDDslashMMslashYY vbYYYYhyphenMMhyphenDD "
    "vbThursday vbTrue vbTuesday vbUseDefault vbUseSystem vbUseSystemDayOfWeek vbVariant "
    "vbVerticalTab vbWednesday vbYes vbYesNo vbYesNoCancel vbBlack vbRed vbGreen vbBlue "
    "vbYellow vbMagenta vbCyan vbWhite "};
inline constexpr KeywordSet VB_UKW2{2,
    "acceptCharset .accessKey .accuracy .action .addColorStop .addCols .addRows .alert "
    ".aLink .altKey .appendChild .arc .arcTo .attributes .autoplay .background "
    ".backgroundColor .backgroundImage .backgroundPosition .backgroundSize .backgroundRepeat "
    ".beginPath .bezierCurveTo .bgColor .blur .body .borderCollapse .borderColor "
    ".borderSpacing .borderStyle .borderWidth .bubbles .button .cancelable .Caption "
    ".captionSide .cell .checked .childNodes .children .class .className .clearInterval "
    ".clearRect .clearTimeout .click .clientHeight .clientWidth .clientX .clientY .cloneNode "
    ".closePath .confirm .controls .coords .createImageData .createLinearGradient "
    ".createPattern .createPopup .createRadialGradient .ctrlKey .currentTarget "
    ".defaultStatus .devicePixelRatio .dir .direction .disabled .display .document "
    ".drawImage .elements .emptyCells .enctype .eventPhase .fill .fillRect .fillStyle "
    ".fillText .firstChild .focus .font .fontFamily .fontSize .fontStyle .fontVariant "
    ".fontWeight .forms .frames .getAttribute .getContext .getElementById .getElementsByName "
    ".getElementsByTagName .getColCount .getRowCount .getValue .globalAlpha "
    ".globalCompositeOperation .hasChildNodes .hidden .history .id .identifier .images "
    ".innerHeight .innerHTML .innerWidth .InputBox .insertBefore .isPointInPath .item .items "
    ".keyCode .lang .lastChild .latitude .length .letterSpacing .lineHeight .lineTo .link "
    ".location .longitude .loop .measureText .metaKey .method .moveBy .moveTo .MsgBox "
    ".MsgBoxStyle .navigator .nextSibling .nodeName .nodeType .nodeValue .normalize "
    ".offsetHeight .offsetLeft .offsetParent .offsetTop .offsetWidth .onblur .onchange "
    ".onclick .ondblclick .onerror .onfocus .ongesturechange .ongestureend .ongesturestart "
    ".onkeydown .onkeypress .onkeyup .onLine .onload .onmousedown .onmousemove .onmouseout "
    ".onmouseover .onmouseup .onorientationchange .onresize .onselect .ontouchend "
    ".ontouchmove .ontouchstart .onunload .open .opener .options .orientation .outerHeight "
    ".outerWidth .outlineColor .outlineStyle .outlineWidth .overflow .ownerDocument "
    ".pageXOffset .pageYOffset .parent .parentNode .pause .play .position .preload "
    ".previousSibling .prompt .putImageData .quadraticCurveTo .rect .relatedTarget "
    ".removeAttribute .removeChild .replaceChild .reset .resizeBy .resizeTo .restore .rotate "
    ".rotation .save .scale .screen .screenLeft .screenTop .screenX .screenY .scroll "
    ".scrollBy .scrollHeight .scrollLeft .scrollTo .scrollTop .scrollWidth .selectedIndex "
    ".selectedItem .selectedValue .self .setAttribute .setColWidth .setInterval "
    ".setRowHeight .setTimeout .setTransform .setValue .shiftKey .ShowProgress .src "
    ".standalone .status .stringify .stroke .strokeRect .strokeStyle .strokeText .style "
    ".submit .substring .tabIndex .tableLayout .tagName .target .text .textAlign "
    ".textBaseline .textContent .textDecoration .textIndent .textShadow .textTransform "
    ".title .toLowerCase .toJSON .toString .Visible .toUpperCase .translate .type .value "
    ".verticalAlign .visibility .vLink .webkitTransform .whiteSpace .wordSpacing .write "
    ".writeln .zIndex .addCols .addRows .deleteCols .deleteTRows .getColCount .getRowCount "
    ".setColWidth .setColHeight .addItem .deleteItem .getItemCount .replaceItem "};
inline constexpr KeywordSet VB_UKW3{3,
    "Change Click DblClick DropDown GotFocus Main "};
inline constexpr KeywordSet VB_UKW4{4,
    "window document navigator body element geolocation event JSON Math "};

inline constexpr std::array<KeywordSet, 5> KEYWORD_SETS{VB_KW, VB_UKW1, VB_UKW2, VB_UKW3, VB_UKW4};

// The words of a set, in order.
std::vector<std::string> KeywordWords(const KeywordSet& set);
// The set's text in lower case, as the code editor's lexer takes it.
std::string LexerKeywords(const KeywordSet& set);

// The words of sets 0 to 4 in that order.
const std::vector<std::string>& VB_KW_ALL();

// Lower-case word -> spelling.
using CaseTable = std::unordered_map<std::string, std::string>;

// The process-wide case table made from VB_KW_ALL (a later word replaces an
// earlier one of the same lower-case form). Read only: each code control
// lays its language's spellings over a copy of its own.
const CaseTable& VB_KW_DICT();

// The JavaScript block keywords; their spelling in JavaScript and PHP code
// (lower case) and in BASIC code (capitalised).
const std::vector<std::string>& JS_KW();
const CaseTable& JS_KW_DICT();
const CaseTable& NOT_JS_KW_DICT();

// Lower-case first words of a line that open an indented block on the next
// line, and those that move their own line one level out.
const std::vector<std::string>& INDENT();
const std::vector<std::string>& OUTDENT();
// Blanks before the empty body line of an appended function stub.
inline constexpr int INDENT_SPACES = 2;

// In BASIC code, a line of FREE_FORM_BLOCK (blanks and case ignored) opens a
// block of JavaScript that a line of FREE_FORM_BLOCK_END closes.
inline constexpr const char* FREE_FORM_BLOCK = "javascript";
inline constexpr const char* FREE_FORM_BLOCK_END = "end javascript";

// First words of BASIC lines that define names.
const std::vector<std::string>& KW_DEF();

// Lower-case keyword -> call tip.
using CallTipMap = std::map<std::string, std::string>;

// "strTable_English.txt" in the "lang" folder of the installation.
std::string CallTipFilePath();
// Reads a call-tip file. Lines "<number> <keyword...>" numbered below 1000
// are tips; 1000 and up are skipped. A missing file or a bad line is logged
// and left out; the readable lines still load. Descriptions after the first
// apostrophe go through `translate` (Translate in the program; the build's
// text extraction passes a collector).
CallTipMap LoadCallTips(const std::string& path,
                        const std::function<std::string(const std::string&)>& translate = Translate);
// The call tips of the installation, read once on first use.
const CallTipMap& CALLTIPS();

// Builds every table now (start-up, in the interface language of the moment).
void InitLanguageTables();

}  // namespace kestrel
