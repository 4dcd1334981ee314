// The code view: the `script` of one form, code module or the project page
// on a code control. It loads and commits the text, answers the menus'
// commands by name, runs the single-text find steps, keeps the function list,
// writes handler stubs, inserts dropped files, and offers its context menu
// (comments, formatting, the translated JavaScript, ESLint, settings).
// CSSEditor is this view on the page's "styleheaders".
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/controller/GuiThread.h"
#include "editors/BaseEditor.h"

class wxContextMenuEvent;
class wxStaticBitmap;

namespace kestrel {

class CodeEditorCtrl;
class ClipboardMessageDialog;
class FunctionEvent;
class TextEvent;
class Translator;

class CodeEditor : public BaseEditor {
 public:
  // `embedded` is the tabbed editor that holds the view, null for a code
  // module's own page.
  CodeEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* embedded = nullptr);
  ~CodeEditor() override;

  std::string display_view() const override { return "Code"; }
  void OnClose(wxEvent& event) override;
  void Hide_() override;
  bool is_dirty() const override;
  void do_commit(const OptSelection& selection = std::nullopt) override;
  void do_refresh(const OptSelection& selection = std::nullopt) override;
  void do_select(const Selection& selection, const std::string& view) override;
  void do_pre_commit(const Selection& selection, const std::string& property, const Json& value) override;
  void update_property(const Selection& selection, const std::string& property, const Json& value,
                       bool batch = false) override;

  // The code settings again (font, size, theme, indent).
  void Restyle();
  // Goes to the function of that name, else appends a handler stub for it.
  void show_function(const std::string& name, const std::vector<std::string>& parameters = {});

  // Navigation (each ends with the caret's line at the top, the focus on the text).
  void GotoTop();
  void GotoBottom();
  void GotoPos(int position);
  void GotoLine(int line);  // 0-based
  void GotoLineDialog();
  // What the dialog does with its entry after OK (1-based digits, else an error box).
  void GotoLineEntry(const std::string& entry);
  void GotoFunction(const std::string& signature);

  // Find steps driven by the controller; `start` holds "pos", "obj" (an id)
  // and "wrap", and is updated in place.
  bool FindNext(const Json& request, Json& start);
  void Replace(const Json& request);
  int ReplaceAll(const Json& request);

  // The commands of the context menu.
  void BlockComment();
  void BlockUncomment();
  bool CanFormatCode() const;
  virtual void FormatCode();
  virtual void ViewJavascript();
  virtual void RunESLint();
  void Settings();
  void _open_function();
  void OnContextMenu(wxContextMenuEvent& event);
  // The labels of the context menu as it would be shown now ("-" for a
  // separator), each with whether it is enabled.
  std::vector<std::pair<std::string, bool>> ContextMenuEntries();

  // Inserts the text of the files of kinds the view takes, through the clipboard.
  void DropFiles(const std::vector<std::string>& files);

  std::string Text() const;
  void SetText(const std::string& text);
  CodeEditorCtrl* ctrl() const { return ctrl_; }
  const std::vector<std::string>& functionList() const { return functionList_; }
  std::optional<int> previous() const { return _previous; }
  ClipboardMessageDialog* report() const;
  bool ShowsImage() const { return image_ != nullptr; }
  int INDENT_SPACES = 2;

 protected:
  struct Kind {
    std::string property;      // the edited property
    std::string ctrlLanguage;  // the control's language; empty: the object's
  };
  CodeEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* embedded, Kind kind);

  std::string Language() const;  // the displayed object's language
  std::string Stored() const;    // the edited property as the model holds it
  void Load(bool keepView);
  // A new modeless report window, or the text given to the one still open.
  void ShowReport(const std::string& text, bool reuse);
  virtual void OnTextModified(TextEvent& event);

  const std::string property_;
  CodeEditorCtrl* ctrl_ = nullptr;
  BaseEditor* _parent = nullptr;
  std::unique_ptr<Translator> translator_;
  std::vector<std::string> functionList_;
  std::map<std::string, int> functionLocations_;
  std::optional<int> _previous;
  ClipboardMessageDialog* _dialog = nullptr;  // cleared when the window goes

 private:
  void Build(const std::string& ctrlLanguage);
  void InstallHandlers();
  void OnFunctionsModified(FunctionEvent& event);
  void ScrollToCaret();
  // The lines a block command or View JavaScript concerns: (start, end) of
  // the text, from the first line's start to the last line's end.
  std::pair<int, int> LinesConcerned(bool wholeWithoutSelection);
  void ReplaceLines(const std::function<std::string(const std::string&)>& change);
  void StartKeywordWorker();

  wxStaticBitmap* image_ = nullptr;
  std::map<std::string, int> menuIds_;
  WindowLife life_;
  // The keyword snapshots of the project's forms, kept while a form's subtree is unchanged.
  struct KeptParts;
  std::unique_ptr<KeptParts> keptParts_;
  // What the last keyword table was made from: it holds while no id, child
  // or class attribute changed.
  std::weak_ptr<TarnObject> keywordsProject_;
  std::uint64_t keywordsRevision_ = 0;
  std::shared_ptr<const std::vector<PaletteClass::PropertyDefault>> keywordsTables_;
};

}  // namespace kestrel
