// The language aids of the code control: auto-indent, BASIC spelling, the
// syntax marks, call tips, completion, the function list and the events.
#include <algorithm>
#include <cstring>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "editors/CodeEditorCtrl.h"
#include "model/code/Declaration.h"
#include "model/code/Unicode.h"
#include "model/object/TarnObject.h"
#include "model/translator/Translator.h"

namespace kestrel {

namespace {

// Reacts to what happens in the code control and keeps its editing aids in step with the text. A
// typed character may indent the new line, respell the finished words, open or close a call tip,
// or ask for completion. The update handler that follows announces changed text, then processes
// the line the caret left or the lines that were inserted, and only then shows the completion
// list. The steps talk through member flags: `_typedOnLine`, `_textModified`, `AutoCompRequested`
// and `AutoCompSelected` are set by one handler and consumed by another, so their order matters.
// Listeners hear of new text or a new function list only when it differs from the recorded one.
const log::Logger& Log() { return log::GetLogger("CodeEditorCtrl"); }

// A fixed ASCII set, independent of the locale. No byte of a multi-byte UTF-8 character matches
// it, so trimming cannot cut one apart.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Text made only of blanks gives an empty string, because the front index runs up to the end and
// the second loop then has nothing to take.
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

bool EndsWith(const std::string& s, char c) { return !s.empty() && s.back() == c; }

// The match is exact, so callers lower the word before they look it up in the keyword lists.
bool Contains(const std::vector<std::string>& words, const std::string& w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

// Compares as many bytes as the prefix has, ignoring case. An empty prefix matches every name.
bool StartsWithNoCase(const std::string& name, const std::string& prefix) {
  if (prefix.size() > name.size()) return false;
  return unicode::ToLower(name.substr(0, prefix.size())) == unicode::ToLower(prefix);
}

}  // namespace

// ---- typing

void CodeEditorCtrl::OnCharAdded(wxStyledTextEvent& event) {
  // Ends a word, opens or closes a call tip, and asks for completion. The list itself is not shown
  // here: `OnUpdateUI` does that once the control has settled.
  const int ch = event.GetKey();
  _typedOnLine = true;
  // The range test comes first because `isalnum` is defined only for values that fit an unsigned
  // char.
  const bool word = ch < 128 && (std::isalnum(ch) || ch == '_');
  const bool wordChar = word || ch >= 128;  // letters of other scripts continue a word
  if (!wordChar) {
    if (ch == '\n') {
      DoIndent();
    } else if (ch != '\r') {
      // A character that cannot belong to a word has just ended one, so the line is respelled up
      // to the caret. The split it returns also tells which word stands before the separator.
      if (auto split = CaseNormalizeLine(GetCurrentLine())) {
        const auto& sym = split->symbols;
        const std::string& last = split->nonsymbols.size() > sym.size() ? split->nonsymbols.back() : std::string();
        // One more separator than symbols means the text ends in a separator. It must be exactly
        // one space or one opening bracket, which is also what `DisplayCallTip` assumes when it
        // works out where the word starts.
        if (!sym.empty() && split->nonsymbols.size() > sym.size() && (last == " " || last == "(")) {
          if (!TarnBuild::MAC) DisplayCallTip(sym.back());
        } else if (ch == ')') {
          CallTipCancel();
        }
      }
    }
  }
  // Read only now, since `DoIndent` above may have moved the caret.
  const int caret = GetCurrentPos();
  const int lineStart = PositionFromLine(GetCurrentLine());
  if (ch == '.' && (_language == "BASIC" || _language == "JavaScript")) {
    const std::string before = RawRange(lineStart, caret);
    // An odd number of quotes before the caret means the dot is inside a string: `x = "a.` has one
    // quote and asks for nothing.
    if (std::count(before.begin(), before.end(), '"') % 2 == 0) AutoCompRequested = true;
  } else if ((ch == '(' || ch == '[') && AutoCompSelected) {
    // The item came with its own bracketed parameters: drop the typed bracket
    // and select the parameter names. Only a bracket of the item counts, so a
    // bracket typed after a plain name stays.
    const int from = std::clamp(_autoCompStart, lineStart, caret - 1);
    // The typed bracket itself, at `caret - 1`, is left out, so the search finds only a bracket
    // that was there before it.
    const std::string before = RawRange(from, caret - 1);
    const std::size_t open = before.rfind(static_cast<char>(ch));
    if (open != std::string::npos) {
      // Takes the typed bracket out again; the positions below were measured before this and lie
      // at or before it, so they still hold.
      Undo();
      const int openPos = from + static_cast<int>(open);
      // For `Foo(a, b)` at position 0 the opening bracket is at 3 and the typed one at 9, so the
      // selection covers 4 to 8, the text `a, b`. For `Foo()` the difference is 5 - 3 = 2 and
      // there is nothing to select.
      const int typedPos = caret - 1;
      // The item's closing bracket stood just before the typed one.
      if (typedPos - openPos > 2) SetSelection(typedPos - 1, openPos + 1);
    }
  }
}

// ---- indent

void CodeEditorCtrl::DoIndent(int line) {
  // Works on two lines: the line above may first be moved left because of its own opening keyword,
  // then the given line gets the indentation that follows from it. A negative line stands for the
  // caret's line.
  if (line < 0) line = GetCurrentLine();
  const int prev = line - 1;
  if (prev < 0) return;
  const int w = controller.GetSettings()->ide_codeIndent;
  const SplitLine split = symbolize_string(RawLine(prev));
  int indent = GetLineIndentation(prev);
  if (!split.symbols.empty()) {
    const std::string k1 = unicode::ToLower(split.symbols[0]);
    const std::string k2 = split.symbols.size() > 1 ? unicode::ToLower(split.symbols[1]) : std::string();
    if (Contains(OUTDENT(), k1)) {
      // Stays at the line's present indentation when the searches below find no line to align
      // with.
      int target = indent;
      if (k1 == "end" && k2 == "javascript") {
        // The closing line of a free-form block takes the indentation of the nearest opening line
        // above it.
        for (int l = prev - 1; l >= 0; --l) {
          if (unicode::ToLower(Trim(RawLine(l))) == FREE_FORM_BLOCK) {
            target = GetLineIndentation(l);
            break;
          }
        }
      } else if (k1 == "case") {
        target = indent - w;
      } else if (k1 == "end" && k2 == "select") {
        // Undoes the double step that `select` adds below. With a width of 2, a `Select` at column
        // 0 puts the next line at 4; a `Case` typed there moves to 2, and an `End Select` typed at
        // 4 moves to 0.
        target = indent - 2 * w;
      } else {
        for (int l = prev - 1; l >= 0; --l) {
          // Skips empty lines, whose end equals their start and whose indentation says nothing
          // about the block.
          if (GetLineEndPosition(l) > PositionFromLine(l)) {
            target = GetLineIndentation(l) - w;
            break;
          }
        }
      }
      indent = std::max(0, target);
      SetLineIndentation(prev, indent);
    }
    if (Contains(INDENT(), k1)) {
      indent += w;
      if (k1 == "select") indent += w;
      // A one-line `If` opens no block. `If x Then y = 1` ends in `y`, so the step is taken back;
      // `If x Then` keeps it.
      if (k1 == "if" && unicode::ToLower(split.symbols.back()) != "then") indent -= w;
    }
  }
  SetLineIndentation(line, indent);
  // The caret goes along to the first text position, also when `format_code` calls this for many
  // lines.
  GotoPos(GetLineIndentPosition(line));
}

// Runs `DoIndent` from top to bottom, over the selected lines or the whole text. The order
// matters, as each line builds on the indentation the line above has just received.
void CodeEditorCtrl::format_code() {
  int first = 0, last = GetLineCount() - 1;
  if (GetSelectionStart() != GetSelectionEnd()) {
    first = LineFromPosition(GetSelectionStart());
    // One position back from the selection's end, so a selection that stops at the start of a line
    // does not include that line.
    last = LineFromPosition(std::max(GetSelectionStart(), GetSelectionEnd() - 1));
  }
  // Goes one past the last line because a line is moved left only when the line below it is
  // handled. The line after a selection is therefore indented as well.
  for (int l = first + 1; l <= last + 1; ++l) {
    if (l >= GetLineCount()) break;
    // Both lines are tested, since `DoIndent` may change the line above too, and the content of a
    // free-form block must keep its layout.
    if (InFreeFormBlock(l) || InFreeFormBlock(l - 1)) continue;
    DoIndent(l);
  }
}

// ---- BASIC spelling

bool CodeEditorCtrl::InFreeFormBlock(int line) const {
  // Walks upwards from the line until an opening or closing marker decides, or the top of the text
  // is reached. The two marker lines themselves do not count as inside.
  if (line < 0 || line >= GetLineCount()) return false;
  // Walks the text in place: this runs on every typed character.
  const char* text = GetCharacterPointer();
  if (!text) return false;
  // Compares without regard to case or surrounding blanks, and allocates nothing. Only the text is
  // lowered, so the marker words must be lower case. A carriage return left before the line feed
  // is trimmed as a blank.
  auto is = [](std::string_view piece, std::string_view word) {
    while (!piece.empty() && IsBlank(piece.front())) piece.remove_prefix(1);
    // Most lines fail on their first letter.
    if (piece.size() < word.size() || std::tolower(static_cast<unsigned char>(piece.front())) != word.front())
      return false;
    while (!piece.empty() && IsBlank(piece.back())) piece.remove_suffix(1);
    if (piece.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(piece[i])) != word[i]) return false;
    return true;
  };
  int start = PositionFromLine(line);
  int end = GetLineEndPosition(line);
  for (bool asked = true;; asked = false) {
    const std::string_view piece(text + start, static_cast<std::size_t>(end - start));
    // An opening marker on the line asked about gives false; one met further up means the line
    // lies inside its block.
    if (is(piece, FREE_FORM_BLOCK)) return !asked;
    if (is(piece, FREE_FORM_BLOCK_END)) return false;
    if (start == 0) return false;
    end = start - 1;  // the line feed of the line above
    // Searches only the bytes before that line feed. In `ab\ncd` the second line starts at 3,
    // `end` becomes 2, no feed is found in `ab`, and the line above starts at 0.
    const void* feed = end > 0 ? ::memrchr(text, '\n', static_cast<std::size_t>(end)) : nullptr;
    start = feed ? static_cast<int>(static_cast<const char*>(feed) - text) + 1 : 0;
  }
}

// Maps the lowered name to its spelling. Of names that differ only in case the last in set order
// wins: `Name` sorts before `name`, so `name` is kept.
std::shared_ptr<const CodeEditorCtrl::KeywordMap> CodeEditorCtrl::ObjectKeywordMap(const std::set<std::string>& names) {
  auto map = std::make_shared<KeywordMap>();
  map->reserve(names.size());
  for (const auto& n : names) (*map)[unicode::ToLower(n)] = n;
  return map;
}

void CodeEditorCtrl::UpdateObjectKeywords(std::shared_ptr<const KeywordMap> names) {
  _objectKeywords = std::move(names);
}

// Gives an empty map while none has been set, so callers need no null test. The reference holds
// only until `UpdateObjectKeywords` replaces the map.
const CodeEditorCtrl::KeywordMap& CodeEditorCtrl::ObjectKeywords() const {
  static const KeywordMap none;
  return _objectKeywords ? *_objectKeywords : none;
}

// Respells the known words of one line and returns its split, or nothing for text that is not
// BASIC, a line out of range or one in a free-form block. Language keywords win over the user's
// own names, and those over object names. `recase` marks the second pass, which applies recorded
// spellings without recording new ones.
std::optional<SplitLine> CodeEditorCtrl::CaseNormalizeLine(int line, bool recase) {
  if (!IsBasic() || line < 0 || line >= GetLineCount()) return std::nullopt;
  if (InFreeFormBlock(line)) return std::nullopt;
  const int start = PositionFromLine(line);
  const int lineEnd = GetLineEndPosition(line);
  int end = start + static_cast<int>(GetLineRaw(line).length());  // through the line end
  const int caret = GetCurrentPos();
  // On the caret's own line only the part before the caret is looked at. A caret at position 0
  // would leave an empty range, so the whole line is taken then.
  if (caret >= start && caret <= lineEnd && caret != 0) end = caret;
  const std::string original = RawRange(start, end);
  SplitLine split = symbolize_string(original);
  bool recaseDue = false;
  const bool defLine = !split.symbols.empty() && Contains(KW_DEF(), unicode::ToLower(split.symbols[0]));
  for (auto& symbol : split.symbols) {
    const std::string s = unicode::ToLower(symbol);
    if (auto k = _keywordCase.find(s); k != _keywordCase.end()) {
      symbol = k->second;
    } else if (defLine && !recase) {
      // A definition line sets the spelling of its names. If a name was already known in another
      // spelling, the new one replaces it and the other lines have to follow.
      auto [it, added] = _userKeywords.try_emplace(s, symbol);
      if (!added && it->second != symbol) {
        it->second = symbol;
        recaseDue = true;
      }
    } else if (auto u = _userKeywords.find(s); u != _userKeywords.end()) {
      symbol = u->second;
    } else if (auto o = ObjectKeywords().find(s); o != ObjectKeywords().end()) {
      symbol = o->second;
    }
  }
  const std::string joined = combine_symbolized_string(split);
  // A result of another length is not written back, so every position outside the span stays
  // valid.
  if (joined != original && joined.size() == original.size()) {
    // Only the changed span is replaced, so no line end is touched.
    std::size_t head = 0, tail = 0;
    while (head < joined.size() && joined[head] == original[head]) ++head;
    // The limit keeps tail and head from overlapping. `x = MYVAR + 1` against `x = myVar + 1`
    // gives head 4 and tail 4, so positions 4 to 9 are replaced.
    while (tail < joined.size() - head && joined[joined.size() - 1 - tail] == original[original.size() - 1 - tail])
      ++tail;
    const int spanStart = start + static_cast<int>(head);
    const int spanEnd = end - static_cast<int>(tail);
    const bool marked = IndicatorValueAt(0, spanStart) != 0;  // a syntax mark survives the respelling
    const bool undo = GetUndoCollection();
    // The respelling makes no undo step of its own; the former setting is put back right after the
    // replacement.
    SetUndoCollection(false);
    ReplaceRawRange(spanStart, spanEnd, joined.substr(head, joined.size() - head - tail));
    SetUndoCollection(undo);
    if (marked) {
      SetIndicatorCurrent(0);
      IndicatorFillRange(spanStart, spanEnd - spanStart);
    }
    SetEmptySelection(caret);
    // Leaves no pending insertion behind, which would make the next update run `HandleLines` for
    // it.
    _textModified = false;
  }
  if (recaseDue) {
    // This cannot recurse further: with `recase` set no spelling is recorded, so `recaseDue` stays
    // false in the inner calls.
    for (int l = 0; l < GetLineCount(); ++l) CaseNormalizeLine(l, true);
  }
  return split;
}

// ---- logical lines and the syntax check

std::tuple<std::string, int, int> CodeEditorCtrl::GetEntireLine(int line, int direction) const {
  std::string text = Trim(RawLine(line));
  int before = 0, after = 0;
  if (direction <= 0 && line > 0 && EndsWith(Trim(RawLine(line - 1)), '_')) {
    auto [t, b, a] = GetEntireLine(line - 1, -1);
    t.pop_back();
    text = t + " " + text;
    before = b + 1;
  }
  if (direction >= 0 && EndsWith(text, '_') && line + 1 < GetLineCount()) {
    auto [t, b, a] = GetEntireLine(line + 1, 1);
    text.pop_back();
    text = text + " " + t;
    after = a + 1;
  }
  return {text, before, after};
}

// Checks the whole logical line and gives each of its physical lines the same message and mark.
// Lines in a free-form block are not translated: their message stays empty, which clears any old
// mark.
void CodeEditorCtrl::CheckSyntax(int line) {
  if (!IsBasic() || line < 0 || line >= GetLineCount()) return;
  const auto [text, before, after] = GetEntireLine(line);
  std::string message;
  if (!InFreeFormBlock(line)) {
    try {
      message = _translator->check_syntax(text, line, std::nullopt, controller.CurrentProject());
      _checkFailing = false;
    } catch (const TranslatorError& e) {
      // A line that does not translate: the translator's message is its error.
      message = e.LineMessage();
      if (message.empty()) message = e.description();
      _checkFailing = false;
    } catch (const std::exception& e) {
      // The marks stay as they are; one log line per run of failures.
      if (!_checkFailing) Log().Error(std::string("The syntax check failed: ") + e.what());
      _checkFailing = true;
      return;
    }
  }
  IndicatorSetStyle(0, wxSTC_INDIC_SQUIGGLE);
  IndicatorSetForeground(
      0, wxColour(wxString::FromUTF8(
             CodeThemes().at(controller.GetSettings()->ide_codeReverse ? "Reverse" : "Default").at("error"))));
  IndicatorSetAlpha(0, 64);
  IndicatorSetUnder(0, true);
  SetIndicatorCurrent(0);
  for (int l = line - before; l <= line + after; ++l) {
    const std::string raw = RawLine(l);
    const std::size_t first = raw.find_first_not_of(" \t");
    // Offsets in the raw line are bytes, as the control's positions are, so they can be added
    // directly. A blank line gets length 0: its message is recorded, but nothing is drawn.
    const int start = PositionFromLine(l) + (first == std::string::npos ? 0 : static_cast<int>(first));
    const int length = first == std::string::npos ? 0 : static_cast<int>(raw.find_last_not_of(" \t") - first + 1);
    if (!message.empty()) {
      errors[l] = message;
      // Relies on indicator 0 having been made current above.
      if (length > 0) IndicatorFillRange(start, length);
    } else if (errors.erase(l)) {
      if (length > 0) IndicatorClearRange(start, length);
    }
  }
}

// Shows the message recorded for the line at the event's position. Positions outside the text,
// such as -1, are ignored.
void CodeEditorCtrl::ShowError(wxStyledTextEvent& event) {
  const int pos = event.GetPosition();
  if (pos < 0 || pos > GetLength() || TarnBuild::MAC) return;
  auto it = errors.find(LineFromPosition(pos));
  if (it != errors.end()) CallTipShow(pos, wxString::FromUTF8(it->second));
}

// ---- call tips

void CodeEditorCtrl::DisplayCallTip(const std::string& word) {
  const std::string key = unicode::ToLower(word);
  // Start of the word, as the caret stands one separator behind it: after `Foo(` the caret is at 4
  // and 4 - 3 - 1 = 0.
  const int at = std::max(0, GetCurrentPos() - static_cast<int>(word.size()) - 1);
  const auto& tips = CALLTIPS();
  if (auto t = tips.find(key); t != tips.end()) {
    CallTipShow(at, wxString::FromUTF8(t->second));
    return;
  }
  // Built afresh on each call that the built-in tips do not answer, so it reflects the project as
  // it is now. When two functions share a name, the one met later in the walk is kept.
  std::map<std::string, std::string> signatures;
  if (const TarnObjectPtr project = controller.CurrentProject()) {
    auto enter = [&](const TarnObject* d) {
      if (const auto* f = dynamic_cast<const FunctionDeclaration*>(d))
        signatures[unicode::ToLower(f->Id())] = f->signature().value_or("");
    };
    for (const auto& object : TarnLoader::walk_project(project)) {
      if (!object->Functions().empty()) {
        // The object's own declarations are preferred; its script is parsed only when it has none.
        for (const auto& d : object->Functions()) enter(d.get());
      } else if (IsBasic() && object->HasProperty("script")) {
        for (const auto& d : build_code_declarations(object->GetText("script"))) enter(d.get());
      }
    }
  }
  if (auto s = signatures.find(key); s != signatures.end() && !s->second.empty())
    CallTipShow(at, wxString::FromUTF8(s->second));
}

// ---- updates

void CodeEditorCtrl::OnModified(wxStyledTextEvent& event) {
  event.Skip();
  // Text taken away before the open call (an undo, a cut) takes the call's
  // words with it: its tip goes too.
  if ((event.GetModificationType() & wxSTC_MOD_DELETETEXT) && CallTipActive() &&
      event.GetPosition() < CallTipPosAtStart())
    CallTipCancel();
  // Only insertions that add a line go on. The blank test below also drops a plain Enter with its
  // indentation, so `HandleLines` still treats that line as typed.
  if (!(event.GetModificationType() & wxSTC_MOD_INSERTTEXT) || event.GetLinesAdded() < 1) return;
  const wxCharBuffer raw = event.GetString().utf8_str();
  const std::string text(raw.data(), raw.length());
  if (Trim(text).empty()) return;
  MarkModified(event.GetPosition(), event.GetLength(), event.GetLinesAdded(), text);
  SendFunctionEvent();
}

// Keeps one insertion for `HandleLines`; a second one before the next update replaces the first.
void CodeEditorCtrl::MarkModified(int position, int length, int linesAdded, const std::string& text) {
  _textModified = true;
  TextModifiedDetails = {position, length, linesAdded, text};
}

// `HandleLines` closes an open completion list, so it has to run before `ShowCompletion`. The
// selected flag is dropped last, so a bracket counts as following a chosen item only if it arrives
// before this update.
void CodeEditorCtrl::OnUpdateUI(wxStyledTextEvent& event) {
  event.Skip();
  SendTextEvent();
  if (GetCurrentLine() != _lastKnownLine || _textModified) HandleLines();
  if (AutoCompRequested || AutoCompActive()) ShowCompletion();
  AutoCompSelected = false;
}

// Handles the line the caret was on, or all lines an insertion covers. With the precheck setting
// each is checked after any respelling; without it only the line left behind is checked, and
// inserted text is not.
void CodeEditorCtrl::HandleLines() {
  const bool precheck = controller.GetSettings()->ide_precheckSyntax;
  int first = _lastKnownLine, last = _lastKnownLine;
  // Only what the user types is respelled: text that arrives whole (a load,
  // a refresh, a paste, a replacement) and a line the caret merely passes
  // keep their spelling.
  bool respell = _typedOnLine;
  if (_textModified) {
    first = LineFromPosition(TextModifiedDetails.position);
    last = LineFromPosition(TextModifiedDetails.position + TextModifiedDetails.length);
    respell = false;
  } else if (!precheck) {
    CheckSyntax(_lastKnownLine);
  }
  _typedOnLine = false;
  // The line count is tested too, because lines may have been deleted since the last one was
  // recorded.
  for (int l = first; l <= last && l < GetLineCount(); ++l) {
    if (respell) CaseNormalizeLine(l);
    if (precheck) CheckSyntax(l);
  }
  _lastKnownLine = GetCurrentLine();
  SendFunctionEvent();
  _textModified = false;
  if (CallTipActive()) CallTipCancel();
  if (AutoCompActive()) AutoCompCancel();
}

void CodeEditorCtrl::ShowCompletion() {
  AutoCompRequested = false;
  const int caret = GetCurrentPos();
  // The last part is the word being typed and the parts before it are the chain to look up: `a`,
  // `b`, `pr` looks up `a`, `b` and keeps the names that start with `pr`.
  const std::vector<std::string> parts = ac_parse(RawRange(PositionFromLine(LineFromPosition(caret)), caret));
  if (parts.empty()) return;
  const std::string partial = parts.back();
  const std::vector<std::string> chain(parts.begin(), parts.end() - 1);
  const AutoList list = controller.GetCompletion().GetAutoList(chain, controller.CurrentProject());
  std::vector<std::string> names;
  for (const auto& n : list.names)
    if (StartsWithNoCase(n, partial)) names.push_back(n);
  if (names.empty()) return;
  AutoCompSetMaxHeight(static_cast<int>(std::min<std::size_t>(5, names.size())));
  if (_language == "HTML") return;
  std::string joined;
  for (const auto& n : names) joined += (joined.empty() ? "" : " ") + n;
  AutoCompShow(static_cast<int>(partial.size()), wxString::FromUTF8(joined));
}

// ---- function list and events

std::pair<std::vector<CodeFunction>, std::string> CodeEditorCtrl::GetFunctionList() {
  CodeDefs defs = get_code_defs(RawText());
  auto& assoc = controller.GetCompletion().auto_assoc;
  // Old array entries go first, so an array no longer in the text does not linger in the
  // completion's shared table.
  std::erase_if(assoc, [](const auto& e) { return e.second == "Array"; });
  for (const auto& a : defs.arrays) assoc[a] = "Array";
  // The stable sort keeps functions of the same name in the order they were found.
  std::stable_sort(defs.functions.begin(), defs.functions.end(), [](const CodeFunction& a, const CodeFunction& b) {
    return unicode::ToLower(a.name) < unicode::ToLower(b.name);
  });
  const int caretLine = GetCurrentLine();
  std::string current;
  for (const auto& f : defs.functions) {
    if (f.line <= caretLine) {
      current = f.name;
      break;
    }
  }
  return {std::move(defs.functions), current};
}

void CodeEditorCtrl::SendFunctionEvent() {
  auto [list, current] = GetFunctionList();
  if (list == funcList && current == curFunc) return;
  // Recorded before the event goes out, so a handler that leads back here with an unchanged list
  // does not send it again.
  funcList = std::move(list);
  curFunc = std::move(current);
  FunctionEvent event(EVT_FUNCTIONS_MODIFIED, GetId());
  event.SetEventObject(this);
  event.currentFunction = curFunc;
  event.functionList = funcList;
  ProcessWindowEvent(event);
}

void CodeEditorCtrl::SendTextEvent() {
  // Compared in place, length first; the text is copied only when it changed.
  const char* now = GetCharacterPointer();
  const std::size_t length = static_cast<std::size_t>(GetLength());
  if (_text && _text->size() == length && (length == 0 || std::memcmp(_text->data(), now, length) == 0)) return;
  // Must be read before the next line fills `_text`. The first call only records the text, as
  // there is nothing earlier to compare it with.
  const bool send = _text.has_value();
  _text = std::string(now ? now : "", length);
  if (!send) return;
  // The event lends the recorded text for its delivery (one copy per change
  // in a long module); handlers read it, and it comes back afterwards.
  TextEvent event(EVT_TEXT_MODIFIED, GetId());
  event.SetEventObject(this);
  event.text = std::move(*_text);
  ProcessWindowEvent(event);
  _text = std::move(event.text);
}

}  // namespace kestrel
