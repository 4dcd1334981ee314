// Construction, styles, lexers, folding and the cursor of the code control.
// The language aids are in CodeEditorAids.cpp.
#include "editors/CodeEditorCtrl.h"

#include <filesystem>

#include <wx/fontenum.h>
#include <wx/image.h>

#include "core/controller/AppContext.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "model/translator/Translator.h"

namespace kestrel {

wxDEFINE_EVENT(EVT_FUNCTIONS_MODIFIED, FunctionEvent);
wxDEFINE_EVENT(EVT_TEXT_MODIFIED, TextEvent);

namespace {

// Face of the control-character style.
const char* OtherFace() { return (TarnBuild::WIN || TarnBuild::MAC) ? "Comic Sans MS" : "new century schoolbook"; }

// The face used when the configured one is no fixed-width face of the
// system. Pango would pick a proportional face for a name it lacks, so Linux
// takes its generic monospace alias.
const char* FallbackFace() {
#if defined(__linux__)
  return "Monospace";
#else
  return "Monaco";
#endif
}

// The face list is read once for each value of fixedOnly and kept until the program ends, so a
// font installed meanwhile is not found. The comparison minds case: a configured name that differs
// from the system's only in capitals counts as absent and the caller takes the fallback.
bool IsFaceOf(const std::string& face, bool fixedOnly) {
  static std::map<bool, wxArrayString> cache;
  auto it = cache.find(fixedOnly);
  if (it == cache.end())
    it = cache.emplace(fixedOnly, wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, fixedOnly)).first;
  return it->second.Index(wxString::FromUTF8(face), true) != wxNOT_FOUND;
}

// The lookup throws for a role the theme lacks, so a new role has to be added to each theme in
// CodeThemes before it is used here.
wxColour Colour(const Theme& theme, const char* role) { return wxColour(wxString::FromUTF8(theme.at(role))); }

}  // namespace

const std::map<std::string, Theme>& CodeThemes() {
  static const std::map<std::string, Theme> themes{
      {"Default",
       {{"background", "#ffffff"},
        {"foreground", "#000000"},
        {"comment", "#006400"},
        {"keyword", "#0000CC"},
        {"string", "#9370DB"},
        {"operator", "black"},
        {"alt_keyword", "#0000AA"},
        {"error", "#ff0000"},
        {"selection", "#0000ff"}}},
      {"Reverse",
       {{"background", "#000000"},
        {"foreground", "#ffffff"},
        {"comment", "#808080"},
        {"keyword", "#00ced1"},
        {"string", "#9370db"},
        {"operator", "#f0f0f0"},
        {"alt_keyword", "#7fff00"},
        {"error", "#ff0000"},
        {"selection", "#0000ff"}}},
  };
  return themes;
}

int LineNumberMarginWidth(int fontSize) {
  // fontSize * 3 / 4, halves to the even neighbour, in integers.
  const int n = 3 * fontSize;
  // Size 10: n = 30, r = 7, rem = 2; 7 is odd, so r becomes 8 and the margin 41. Size 14: n = 42,
  // r = 10, rem = 2; 10 is even and stays, giving 51. Size 9: n = 27, rem = 3, so r goes from 6 to
  // 7, giving 36.
  int r = n / 4;
  const int rem = n % 4;
  if (rem > 2 || (rem == 2 && r % 2 != 0)) ++r;
  return 5 * r + 1;
}

int LexerForLanguage(const std::string& language) {
  if (language == "BASIC") return wxSTC_LEX_VBSCRIPT;
  if (language == "CoffeeScript") return wxSTC_LEX_COFFEESCRIPT;
  if (language == "CSS") return wxSTC_LEX_CSS;
  if (language == "HTML") return wxSTC_LEX_HTML;
  if (language == "XML") return wxSTC_LEX_XML;
  if (language == "Text") return wxSTC_LEX_NULL;
  return wxSTC_LEX_CPP;  // JavaScript, PHP and anything else
}

CodeEditorCtrl::CodeEditorCtrl(wxWindow* parent, IDEController& c, const std::string& language, const Options& options)
    : wxStyledTextCtrl(parent, options.id, options.pos, options.size, options.style),
      controller(c),
      _language(language),
      _popup(options.popup) {
  SetLayoutDirection(wxLayout_LeftToRight);
  const Settings& s = *controller.GetSettings();

  _face = s.ide_codeFont;
  if (!IsFaceOf(_face, true)) _face = FallbackFace();
  const int size = s.ide_codeFontSize;

  const Theme& theme = CurrentTheme();
  // Both cursors are made whatever the theme is now, because the setting can change during the
  // control's life. If the image is missing or does not load, _whiteBeam stays invalid and
  // CurrentCursor keeps to the I-beam.
  _ibeam = wxCursor(wxCURSOR_IBEAM);
  const std::string beam =
      (std::filesystem::path(TarnBuild::INSTALL_DIR()) / "images" / "white_beam_cursor.png").string();
  if (std::filesystem::exists(beam)) {
    wxImage image;
    if (image.LoadFile(wxString::FromUTF8(beam), wxBITMAP_TYPE_PNG)) {
      // The hot spot is read from the image's options when the cursor is built, so both options
      // must be set before that.
      image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 5);
      image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 10);
      _whiteBeam = wxCursor(image);
    }
  }
  SetLexer(LexerForLanguage(language));
  _translator = std::make_unique<Translator>(App().node_port);
  IndicatorSetForeground(0, Colour(theme, "error"));

  // Typed and pasted line ends become LF. Text set as a whole is not converted and may still hold
  // CR.
  SetEOLMode(wxSTC_EOL_LF);
  SetPasteConvertEndings(true);

  ApplyKeywordSets();

  // The width starts at one pixel and grows with the widest line displayed, so short text gets no
  // needless horizontal scroll bar.
  SetScrollWidth(1);
  SetScrollWidthTracking(true);

  SetUseTabs(false);
  SetIndent(s.ide_codeIndent);
  SetTabIndents(true);
  SetBackSpaceUnIndents(true);

  AutoCompSetIgnoreCase(true);
  // Typing one of these characters while the completion list is open accepts the chosen item and
  // then enters the character itself.
  AutoCompSetFillUps("([.= ");

  // The lexer works out fold levels only with this property on; without it no line is a fold
  // header and the margin clicks find nothing to fold.
  SetProperty("fold", "1");
  SetMarginType(2, wxSTC_MARGIN_SYMBOL);
  // The mask limits this margin to the fold markers, and the margin must be sensitive or
  // OnMarginClick gets no clicks from it.
  SetMarginMask(2, wxSTC_MASK_FOLDERS);
  SetMarginSensitive(2, true);
  SetMarginWidth(2, 12);
  SetFoldMarginColour(true, wxColour(238, 238, 238));
  SetFoldMarginHiColour(true, wxColour(238, 238, 238));
  const wxColour markFore("#eeeeee");
  const wxColour markBack("black");
  MarkerDefine(wxSTC_MARKNUM_FOLDEROPEN, wxSTC_MARK_MINUS, markFore, markBack);
  MarkerDefine(wxSTC_MARKNUM_FOLDER, wxSTC_MARK_PLUS, markFore, markBack);
  // The remaining fold markers are defined as empty, so the margin shows just plus and minus boxes
  // without connecting lines.
  for (int m : {wxSTC_MARKNUM_FOLDERSUB, wxSTC_MARKNUM_FOLDERTAIL, wxSTC_MARKNUM_FOLDEREND, wxSTC_MARKNUM_FOLDEROPENMID,
                wxSTC_MARKNUM_FOLDERMIDTAIL})
    MarkerDefine(m, wxSTC_MARK_EMPTY, markFore, markBack);

  ApplyStyles(theme, size);
  // These colours must come after ApplyStyles, whose StyleClearAll would wipe them out.
  if (language == "HTML") {
    for (int st : {1, 2}) StyleSetForeground(st, wxColour(0, 150, 0));
    for (int st : {3, 4}) StyleSetForeground(st, wxColour(0, 0, 150));
    for (int st : {6, 7, 10}) StyleSetForeground(st, wxColour(255, 0, 0));
    StyleSetForeground(9, wxColour(150, 150, 150));
  }
  SetCaretWidth(2);

  SetMarginType(1, wxSTC_MARGIN_NUMBER);
  SetMarginWidth(1, LineNumberMarginWidth(size));

  // No handler is bound yet, so loading the initial text does not pass for a user's change.
  if (options.text) SetTextRaw(options.text->c_str());

  Bind(wxEVT_STC_AUTOCOMP_SELECTION, &CodeEditorCtrl::OnAutoSelection, this);
  Bind(wxEVT_STC_MARGINCLICK, &CodeEditorCtrl::OnMarginClick, this);
  Bind(wxEVT_STC_NEEDSHOWN, &CodeEditorCtrl::OnNeedShown, this);
  Bind(wxEVT_STC_CHARADDED, &CodeEditorCtrl::OnCharAdded, this);
  Bind(wxEVT_STC_UPDATEUI, &CodeEditorCtrl::OnUpdateUI, this);
  Bind(wxEVT_STC_MODIFIED, &CodeEditorCtrl::OnModified, this);
  Bind(wxEVT_SET_CURSOR, &CodeEditorCtrl::OnSetCursor, this);
  Bind(wxEVT_KEY_DOWN, &CodeEditorCtrl::OnKey, this);
  // A click or a loss of focus ends the run of typing that one undo takes back. The event is
  // skipped so that the control still moves its caret or handles the focus itself.
  auto endStep = [this](wxEvent& event) {
    EndTypingStep();
    event.Skip();
  };
  Bind(wxEVT_LEFT_DOWN, endStep);
  Bind(wxEVT_KILL_FOCUS, endStep);
  if (!_popup) Bind(wxEVT_CONTEXT_MENU, &CodeEditorCtrl::OnContextMenu, this);
  UsePopUp(_popup ? wxSTC_POPUP_ALL : wxSTC_POPUP_NEVER);

  // Deletions only for the call tip, which goes with its call's words.
  SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT);

  SetMouseDwellTime(500);
  Bind(wxEVT_STC_DWELLSTART, &CodeEditorCtrl::ShowError, this);
  Bind(wxEVT_STC_DWELLEND, &CodeEditorCtrl::OnDwellEnd, this);

  // This is the control's own copy of the table, so the words SetLanguage adds do not reach other
  // controls.
  _keywordCase = VB_KW_DICT();
  if (options.text) _text = *options.text;
}

CodeEditorCtrl::~CodeEditorCtrl() = default;

// The setting is read on each call and the theme is not stored, so a switch takes effect with the
// next Restyle.
const Theme& CodeEditorCtrl::CurrentTheme() const {
  return CodeThemes().at(controller.GetSettings()->ide_codeReverse ? "Reverse" : "Default");
}

void CodeEditorCtrl::ApplyStyles(const Theme& theme, int size) {
  const wxColour fore = Colour(theme, "foreground");
  const wxColour back = Colour(theme, "background");
  const wxString face = wxString::FromUTF8(_face);
  auto set = [&](int style, const wxColour& fg, const wxColour& bg, const wxString& f, int points, bool bold) {
    StyleSetForeground(style, fg);
    StyleSetBackground(style, bg);
    StyleSetFaceName(style, f);
    StyleSetSize(style, points);
    StyleSetBold(style, bold);
  };
  set(wxSTC_STYLE_DEFAULT, fore, back, face, size, false);
  // Copies the default style to all the others. The default must therefore be complete before this
  // call, and every specific style has to be set after it.
  StyleClearAll();
  set(wxSTC_STYLE_DEFAULT, fore, back, face, size, false);
  set(wxSTC_STYLE_LINENUMBER, fore, wxColour("#C0C0C0"), face, size - 2, false);
  set(wxSTC_STYLE_CONTROLCHAR, fore, back, wxString(OtherFace()), size, false);
  // The style numbers are the lexer's token classes. The same colours go to the same numbers
  // whichever lexer is active, so one number can stand for different tokens in different
  // languages.
  for (int st : {0, 2, 5, 7, 8, 9, 13, 14, 15, 16, 17, 18}) set(st, fore, back, face, size, false);
  set(1, Colour(theme, "comment"), back, face, size, false);
  set(3, Colour(theme, "keyword"), back, face, size, true);
  set(4, Colour(theme, "string"), back, face, size, false);
  set(6, Colour(theme, "operator"), back, face, size, false);
  for (int st : {10, 11, 12}) set(st, Colour(theme, "alt_keyword"), back, face, size, false);
  SetCaretForeground(fore);
  SetSelForeground(true, Colour(theme, "selection"));
  SetBackgroundColour(back);
  ClearBackground();
}

// The word lists belong to the lexer in use and a new lexer starts without them, so this has to
// run after each SetLexer.
void CodeEditorCtrl::ApplyKeywordSets() {
  // The VBScript lexer matches lower-case words only.
  for (const KeywordSet* set : {&VB_KW, &VB_UKW1, &VB_UKW2, &VB_UKW3})
    SetKeyWords(set->number, wxString::FromUTF8(LexerKeywords(*set)));
}

// Call this after the code settings have changed: it reads face, size, theme and indent again. The
// cursor needs no step here, as CurrentCursor looks at the setting each time.
void CodeEditorCtrl::Restyle() {
  const Settings& s = *controller.GetSettings();
  _face = s.ide_codeFont;
#if defined(__linux__)
  // A name the system lacks altogether would get a proportional face.
  if (!IsFaceOf(_face, false)) _face = FallbackFace();
#endif
  const int size = s.ide_codeFontSize;
  const Theme& theme = CurrentTheme();
  IndicatorSetForeground(0, Colour(theme, "error"));
  SetMarginWidth(1, LineNumberMarginWidth(size));
  ApplyStyles(theme, size);
  SetIndent(s.ide_codeIndent);
}

void CodeEditorCtrl::SetLanguage(const std::string& language) {
  _language = language;
  if (language == "BASIC") {
    // Entries are laid over the table taken at construction; a word present in both gets the
    // spelling from here.
    for (const auto& [word, spelling] : NOT_JS_KW_DICT()) _keywordCase[word] = spelling;
    SetLexer(wxSTC_LEX_VBSCRIPT);
  } else if (language == "JavaScript" || language == "PHP") {
    SetLexer(wxSTC_LEX_CPP);
  } else if (language == "CoffeeScript") {
    SetLexer(wxSTC_LEX_COFFEESCRIPT);
  }
  ApplyKeywordSets();
  // An end of -1 means the end of the text. Lexer and words are both in place by now, so the whole
  // text is coloured once with the new rules.
  Colourise(0, -1);
}

const wxCursor& CodeEditorCtrl::CurrentCursor() const {
  if (controller.GetSettings()->ide_codeReverse && _whiteBeam.IsOk()) return _whiteBeam;
  return _ibeam;
}

// The cursor is chosen again for each event, so a theme switch shows at the next movement of the
// pointer.
void CodeEditorCtrl::OnSetCursor(wxSetCursorEvent& event) { event.SetCursor(CurrentCursor()); }

// ---- folding

void CodeEditorCtrl::OnMarginClick(wxStyledTextEvent& event) {
  if (event.GetMargin() != 2) return;
  // Control with Shift is tested before the header check, so it folds or unfolds the whole text
  // from any line of the margin.
  if (event.GetShift() && event.GetControl()) {
    FoldAll();
    return;
  }
  const int line = LineFromPosition(event.GetPosition());
  // A fold level holds a depth number and flags in one integer. Lines without the header flag have
  // no block of their own to fold.
  if (!(GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG)) return;
  if (event.GetShift()) {
    SetFoldExpanded(line, true);
    // One visible level: the direct children are shown, while a nested header is marked closed and
    // its lines are visited with level 0, which hides them.
    Expand(line, true, true, 1);
  } else if (event.GetControl()) {
    // Control acts on the block with all that is nested in it. Closing passes 0 levels, so every
    // line is hidden and nested headers are marked closed too; opening passes 100, which falls by
    // one with each nesting.
    if (GetFoldExpanded(line)) {
      SetFoldExpanded(line, false);
      Expand(line, false, true, 0);
    } else {
      SetFoldExpanded(line, true);
      Expand(line, true, true, 100);
    }
  } else {
    ToggleFold(line);
  }
}

void CodeEditorCtrl::FoldAll() {
  const int count = GetLineCount();
  // The first header in the text decides for all: if it is closed everything opens, otherwise
  // everything closes. With no header the value does not matter, as the second loop finds nothing
  // to act on.
  bool expanding = true;
  for (int l = 0; l < count; ++l) {
    if (GetFoldLevel(l) & wxSTC_FOLDLEVELHEADERFLAG) {
      expanding = !GetFoldExpanded(l);
      break;
    }
  }
  int line = 0;
  while (line < count) {
    const int level = GetFoldLevel(line);
    // Only outermost headers are handled here. Nested ones are reached through Expand, or vanish
    // with the block around them and keep their own open or closed state for later.
    if ((level & wxSTC_FOLDLEVELHEADERFLAG) && (level & wxSTC_FOLDLEVELNUMBERMASK) == wxSTC_FOLDLEVELBASE) {
      if (expanding) {
        SetFoldExpanded(line, true);
        // Expand returns the first line after the block, so the loop goes on from there without
        // the increment, which would skip a line.
        line = Expand(line, true);
        continue;
      }
      const int last = GetLastChild(line, -1);
      SetFoldExpanded(line, false);
      // A header without lines below it has itself as last child, and then there is no range to
      // hide.
      if (last > line) HideLines(line + 1, last);
    }
    ++line;
  }
}

int CodeEditorCtrl::Expand(int line, bool doExpand, bool force, int visLevels, int level) {
  const int last = GetLastChild(line, level);
  ++line;
  while (line <= last) {
    if (force) {
      if (visLevels > 0)
        ShowLines(line, line);
      else
        HideLines(line, line);
    } else if (doExpand) {
      ShowLines(line, line);
    }
    if (GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG) {
      if (force) {
        // A nested header counts as open only if its own children will be visible, that is if a
        // level is left after this one: with visLevels 2 it is open, with 1 it is closed.
        SetFoldExpanded(line, visLevels > 1);
        line = Expand(line, doExpand, force, visLevels - 1);
      } else {
        // A nested block that was closed stays closed: its lines are walked over, but not shown.
        line = Expand(line, doExpand && GetFoldExpanded(line), force, visLevels - 1);
      }
    } else {
      ++line;
    }
  }
  return line;
}

void CodeEditorCtrl::OnNeedShown(wxStyledTextEvent& event) {
  const int line = LineFromPosition(event.GetPosition());
  // The first test keeps the visibility check within the text when the position is on the last
  // line.
  if (line + 1 < GetLineCount() && !GetLineVisible(line + 1)) ToggleFold(line);
}

void CodeEditorCtrl::OnAutoSelection(wxStyledTextEvent& event) {
  EndTypingStep();  // the bracket rule undoes the typed bracket alone
  AutoCompSelected = true;
  _autoCompStart = event.GetPosition();
  event.Skip();
}

void CodeEditorCtrl::OnDwellEnd(wxStyledTextEvent&) { CallTipCancel(); }

void CodeEditorCtrl::OnContextMenu(wxContextMenuEvent& event) {
  // The code view shows its own menu.
  if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(event);
}

void CodeEditorCtrl::OnKey(wxKeyEvent& event) {
  // Typing over a selection is one user action, but the toolkit keeps the
  // replaced text with the first character as one undo step and the
  // characters typed after it as another: an undo right after such a run
  // takes both back.
  const int code = event.GetKeyCode();
  const bool modifier = code == WXK_SHIFT || code == WXK_CONTROL || code == WXK_RAW_CONTROL || code == WXK_ALT ||
                        code == WXK_WINDOWS_LEFT || code == WXK_WINDOWS_RIGHT || code == WXK_CAPITAL;
  const wxChar typed = event.GetUnicodeKey();
  // Printable characters alone continue a run. Enter, Tab, Backspace, the arrow keys and
  // combinations with Control, Alt or Meta end it.
  const bool typing = typed != WXK_NONE && typed >= WXK_SPACE && typed != WXK_DELETE && !event.ControlDown() &&
                      !event.RawControlDown() && !event.AltDown() && !event.MetaDown();
  const bool undo = (code == 'Z' || code == 'z') && event.ControlDown() && !event.ShiftDown() && !event.AltDown();
  if (modifier) {
    // Shift and the like come before the key they change.
  } else if (undo && _typingRun > 0) {
    UndoTypingRun();
    return;  // taken back whole: the toolkit's own undo would take one step more
  } else if (!typing) {
    EndTypingStep();
  } else if (_typingRun > 0) {
    ++_typingRun;
  } else if (!GetSelectionEmpty() && !AutoCompActive()) {
    // A run starts only where a selection is about to be replaced. The text is saved now because
    // the key has not changed it yet; UndoTypingRun compares against this copy.
    _typingRun = 1;
    _runStartText = RawText();
  }
  // This handler runs in place of the control's own key handling, so that has to be called by
  // hand. It marks the event as skipped when it had no use for the key.
  wxStyledTextCtrl::OnKeyDown(event);
  if (!event.GetSkipped()) return;
  // Not consumed: the parent may take it (one level).
  if (wxWindow* parent = GetParent()) {
    wxKeyEvent copy(event);
    copy.SetEventObject(this);
    // An ordinary character is inserted by the character event that follows a skipped key event.
    // If the parent used the key, the skip is withdrawn so that the key does not also end up in
    // the text.
    if (parent->GetEventHandler()->ProcessEvent(copy) && !copy.GetSkipped()) event.Skip(false);
  }
}

void CodeEditorCtrl::EndTypingStep() {
  _typingRun = 0;
  _runStartText.clear();
}

void CodeEditorCtrl::UndoTypingRun() {
  // The run is several steps (the replaced text with the first character,
  // the characters after it, split again where a word was respelled): undo
  // until the text from before the run is back, one step for every key at
  // most.
  for (int steps = 0; steps <= _typingRun && CanUndo(); ++steps) {
    // The base class is named on purpose: the control's own Undo would call this method again
    // while _typingRun is above zero. For a selection replaced by "xy" the run is 2, so at most
    // three steps are taken, fewer once the saved text is back.
    wxStyledTextCtrl::Undo();
    if (RawText() == _runStartText) break;
  }
  EndTypingStep();
}

void CodeEditorCtrl::Undo() {
  if (_typingRun > 0)
    UndoTypingRun();
  else
    wxStyledTextCtrl::Undo();
}

void CodeEditorCtrl::Redo() {
  // After a redo the saved text and key count no longer describe the latest steps, so the next
  // undo must be an ordinary one.
  EndTypingStep();
  wxStyledTextCtrl::Redo();
}

// ---- text access in the control's own units (UTF-8 bytes)

std::string CodeEditorCtrl::RawRange(int start, int end) const {
  // An empty or reversed range gives an empty string without asking the control.
  if (end <= start) return {};
  wxCharBuffer b = const_cast<CodeEditorCtrl*>(this)->GetTextRangeRaw(start, end);
  return std::string(b.data(), b.length());
}

std::string CodeEditorCtrl::RawLine(int line) const {
  if (line < 0 || line >= GetLineCount()) return {};
  return RawRange(PositionFromLine(line), GetLineEndPosition(line));
}

std::string CodeEditorCtrl::RawText() const {
  // The pointer leads into the control's own buffer and holds only until the text next changes, so
  // the bytes are copied at once. The length is passed along, which keeps any zero bytes in the
  // text.
  const char* p = GetCharacterPointer();
  return std::string(p ? p : "", static_cast<std::size_t>(GetLength()));
}

// Both offsets count bytes and must not split a UTF-8 character. Offsets behind the range move by
// the difference in length: putting 5 bytes in place of bytes 4 to 7 shifts them by 2, so several
// replacements in one line are simplest from right to left.
void CodeEditorCtrl::ReplaceRawRange(int start, int end, const std::string& text) {
  SetTargetStart(start);
  SetTargetEnd(end);
  ReplaceTargetRaw(text.data(), static_cast<int>(text.size()));
}

}  // namespace kestrel
