// The strip across the top of every stand-alone editor page: the view
// buttons of a tabbed page on the left; zoom, assistant, ESLint, Find and
// Rotate on the right, shown by the kind of page and the view it shows.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/menu.h>
#include <wx/panel.h>

#include "core/controller/MessageTable.h"

class wxBitmapButton;
class wxBoxSizer;
class wxPaintEvent;

namespace kestrel {

class BaseEditor;
class IDEController;

// One function of a code view's text.
struct FunctionInfo {
  std::string name;
  std::string signature;
  int line = 0;
};
using FunctionList = std::vector<FunctionInfo>;

// A size value read as a whole number: a number truncated, a text of
// decimal digits read; nothing for anything else ("100%", "auto", empty).
std::optional<long> WholeNumber(const Json& value);
// The writes that swap a form between portrait and landscape, in order,
// from its old height, design height, width and design width.
std::vector<std::pair<std::string, Json>> RotatedSize(const Json& height, const Json& designHeight, const Json& width,
                                                      const Json& designWidth);

class EditorBar : public wxPanel {
 public:
  static constexpr int HEIGHT = 45;
  // Tabbed bars carry view buttons for `tabs`; a stand-alone code view's bar
  // (tabbed false) none.
  EditorBar(BaseEditor* owner, IDEController* controller, bool tabbed = true, std::vector<std::string> tabs = {});

  void on_chatgpt();
  void on_eslint();
  void on_find();
  void on_rotate();
  // Enter a view's state and tell the owner; nothing when already in it.
  void on_design();
  void on_code();
  void on_css();
  void update_function_list(FunctionList list) { _function_list = std::move(list); }
  // The shown object's language changed. A stand-alone code view's bar shows
  // the ESLint button by it at once, as its context menu offers the check;
  // a tabbed bar follows on the next change of view.
  void language_changed();
  void on_zoom_button();
  void on_zoom_menu(int level);

  const std::string& current_tab() const { return _current_tab; }
  const std::vector<std::string>& tabs() const { return tabs_; }
  int zoom_level() const { return zoom_; }
  // The view button of that name; null when the bar has none.
  wxBitmapButton* TabButton(const std::string& view) const;
  wxBitmapButton* zoom_button() const { return zoom_button_; }
  wxBitmapButton* chatgpt_button() const { return chatgpt_button_; }
  wxBitmapButton* eslint_button() const { return eslint_button_; }
  wxBitmapButton* find_button() const { return find_button_; }
  wxBitmapButton* rotate_button() const { return rotate_button_; }

 private:
  struct Tab {
    std::string view;
    wxBitmapButton* button;
    std::string plain, selected;  // image file names
  };
  void EnterState(const std::string& view);
  void ApplyState(const std::string& view);
  void OnPaint(wxPaintEvent& event);
  wxBitmapButton* AddButton(const std::string& image, const wxString& tooltip, int flags);

  BaseEditor* _parent;
  IDEController* _controller;
  std::vector<std::string> tabs_;
  bool tabbed_;
  std::string _current_tab;
  FunctionList _function_list;
  int zoom_ = 100;
  wxBoxSizer* row_;
  std::vector<Tab> tab_buttons_;
  wxBitmapButton* zoom_button_ = nullptr;
  wxBitmapButton* chatgpt_button_ = nullptr;
  wxBitmapButton* eslint_button_ = nullptr;
  wxBitmapButton* find_button_ = nullptr;
  wxBitmapButton* rotate_button_ = nullptr;
};

// The zoom levels, each calling the bar's on_zoom_menu.
class ZoomMenu : public wxMenu {
 public:
  static constexpr int LEVELS[] = {100, 75, 50};
  explicit ZoomMenu(EditorBar* bar);
};

}  // namespace kestrel
