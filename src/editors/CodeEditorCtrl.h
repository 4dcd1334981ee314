// The text control of the code views and of the pop-up code editor: a styled
// text control with a language (lexer, keyword sets), one of two colour
// themes, line numbers, folding, and the language aids (auto-indent, BASIC
// spelling, syntax marks, call tips, completion after ".", the function
// list). It tells its parent windows of changes by two command events.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <wx/stc/stc.h>

#include "model/code/CodeScan.h"
#include "model/code/LanguageTables.h"

namespace kestrel {

class IDEController;
class Translator;

// The current function and the (name, signature, line) list of the functions
// of a control's text, sorted by name with case ignored.
class FunctionEvent : public wxCommandEvent {
 public:
  FunctionEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new FunctionEvent(*this); }
  std::string currentFunction;
  std::vector<CodeFunction> functionList;
};

// The control's whole text after a change. Handlers read the text; the
// control takes it back when the event has been delivered.
class TextEvent : public wxCommandEvent {
 public:
  TextEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new TextEvent(*this); }
  std::string text;
};

wxDECLARE_EVENT(EVT_FUNCTIONS_MODIFIED, FunctionEvent);
wxDECLARE_EVENT(EVT_TEXT_MODIFIED, TextEvent);

// Colour role -> colour text ("#rrggbb" or a colour name).
using Theme = std::map<std::string, std::string>;
// "Default" and "Reverse".
const std::map<std::string, Theme>& CodeThemes();
// The line-number margin's width for a text size: 5 x round-half-even(size x 0.75) + 1.
int LineNumberMarginWidth(int fontSize);
// The wx lexer number of a language at construction.
int LexerForLanguage(const std::string& language);

class CodeEditorCtrl : public wxStyledTextCtrl {
 public:
  struct Options {
    wxWindowID id = wxID_ANY;
    std::optional<std::string> text;  // initial text, set before the handlers are bound
    wxPoint pos = wxDefaultPosition;
    wxSize size = wxDefaultSize;
    long style = 0;
    bool popup = false;  // the pop-up code editor: the toolkit's own context menu
  };

  // Reads the code settings through the controller; the tool-service client
  // is made on the application's tool-service port.
  CodeEditorCtrl(wxWindow* parent, IDEController& controller, const std::string& language, const Options& options);
  CodeEditorCtrl(wxWindow* parent, IDEController& controller, const std::string& language)
      : CodeEditorCtrl(parent, controller, language, Options{}) {}
  ~CodeEditorCtrl() override;

  const std::string& language() const { return _language; }
  bool IsBasic() const { return _language == "BASIC"; }

  // ---- styles, lexers, folding
  void Restyle();
  void SetLanguage(const std::string& language);
  void FoldAll();
  int Expand(int line, bool doExpand, bool force = false, int visLevels = 0, int level = -1);
  // The face the control writes with (after the fixed-width check).
  const std::string& MonospaceFace() const { return _face; }
  // The cursor shown over the text for the current theme setting.
  const wxCursor& CurrentCursor() const;
  bool HasWhiteBeam() const { return _whiteBeam.IsOk(); }

  // ---- language aids
  void DoIndent(int line = -1);
  // The line's split after the change; nothing when not BASIC or inside a
  // JavaScript block.
  std::optional<SplitLine> CaseNormalizeLine(int line, bool recase = false);
  bool InFreeFormBlock(int line) const;
  // (logical text, physical lines before, after); direction < 0 only
  // backwards, > 0 only forwards.
  std::tuple<std::string, int, int> GetEntireLine(int line, int direction = 0) const;
  void CheckSyntax(int line);
  void DisplayCallTip(const std::string& word);
  void MarkModified(int position, int length, int linesAdded, const std::string& text);
  // Functions of the text (sorted) and the current one; replaces the
  // controller's "Array" completion associations by this text's arrays.
  std::pair<std::vector<CodeFunction>, std::string> GetFunctionList();
  void SendFunctionEvent();
  void SendTextEvent();
  void format_code();
  // Names of the displayed object's tree (ids, handlers), by lower-case form.
  using KeywordMap = std::unordered_map<std::string, std::string>;
  static std::shared_ptr<const KeywordMap> ObjectKeywordMap(const std::set<std::string>& names);
  void UpdateObjectKeywords(std::shared_ptr<const KeywordMap> names);

  // Undo takes back a whole run typed over a selection (see OnKey).
  void Undo() override;
  void Redo() override;
  void EndTypingStep();
  void UndoTypingRun();

  // ---- state the views and tests read
  const CaseTable& KeywordCase() const { return _keywordCase; }
  const std::unordered_map<std::string, std::string>& UserKeywords() const { return _userKeywords; }
  const KeywordMap& ObjectKeywords() const;
  const std::map<int, std::string>& Errors() const { return errors; }
  int LastKnownLine() const { return _lastKnownLine; }
  bool TextModified() const { return _textModified; }
  const std::vector<CodeFunction>& FunctionList() const { return funcList; }
  // Text of [start, end) as UTF-8 bytes; the control's positions are byte offsets.
  std::string RawRange(int start, int end) const;
  std::string RawLine(int line) const;  // without its line end
  std::string RawText() const;

  // Event handlers (bound by the constructor; public so tests can drive the
  // notifications that the toolkit does not synthesise headless).
  void OnCharAdded(wxStyledTextEvent& event);
  void OnUpdateUI(wxStyledTextEvent& event);
  void OnModified(wxStyledTextEvent& event);
  void OnMarginClick(wxStyledTextEvent& event);
  void OnNeedShown(wxStyledTextEvent& event);
  void OnAutoSelection(wxStyledTextEvent& event);
  void ShowError(wxStyledTextEvent& event);
  void OnDwellEnd(wxStyledTextEvent& event);
  void OnSetCursor(wxSetCursorEvent& event);
  void OnKey(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);

 private:
  struct Modification {
    int position = 0;
    int length = 0;
    int linesAdded = 0;
    std::string text;
  };
  const Theme& CurrentTheme() const;
  void ApplyStyles(const Theme& theme, int fontSize);
  void ApplyKeywordSets();
  void HandleLines();
  void ShowCompletion();
  void ReplaceRawRange(int start, int end, const std::string& text);

  IDEController& controller;
  std::string _language;
  bool _popup = false;
  std::string _face;
  std::unique_ptr<Translator> _translator;
  wxCursor _ibeam;
  wxCursor _whiteBeam;
  CaseTable _keywordCase;
  int _lastKnownLine = 0;
  bool AutoCompRequested = false;
  bool AutoCompSelected = false;
  int _autoCompStart = 0;  // where the chosen item was inserted
  std::unordered_map<std::string, std::string> _userKeywords;
  std::shared_ptr<const KeywordMap> _objectKeywords;
  bool _textModified = false;
  bool _typedOnLine = false;  // a character was typed since lines were last handled
  int _typingRun = 0;         // keys typed since a selection was typed over (0: no such run)
  std::string _runStartText;  // the text before that run
  Modification TextModifiedDetails;
  std::string curFunc;
  std::vector<CodeFunction> funcList;
  std::map<int, std::string> errors;
  std::optional<std::string> _text;
  bool _checkFailing = false;  // the last syntax request failed (logged once per run of failures)
};

}  // namespace kestrel
