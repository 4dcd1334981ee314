/*
 * Shows an editor's button strip and turns clicks into view changes, controller messages and
 * property writes. ApplyState alone decides which buttons are visible; the constructor,
 * language_changed and EnterState all go through it, and EnterState then tells the owner through
 * its tab hooks. A rotation is worked out completely by RotatedSize before the controller writes
 * any of it. The zoom menu and a rotation both end in on_zoom_menu, which keeps the level, the
 * button's images and the controller in step. The owner and the controller are tested for null
 * before use.
 */
#include "editors/EditorBar.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/WholeNumber.h"
#include "core/controller/IDEController.h"
#include "editors/BaseEditor.h"
#include "editors/EditorImages.h"

namespace kestrel {

namespace {

const wxColour BACKGROUND(247, 248, 249);
const wxColour BOTTOM_LINE(163, 163, 163);

std::string ZoomImage(int level, bool pressed) {
  // Level 100 pressed gives "zoom-button-100%-pressed-64x30.png".
  return "zoom-button-" + std::to_string(level) + (pressed ? "%-pressed-64x30.png" : "%-64x30.png");
}

bool Has(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// A design size counts as set unless it is empty or zero.
bool IsSet(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // A text that WholeNumber cannot read still counts as set, because an empty optional differs
    // from 0; "" and "0" do not.
    return !text.empty() && WholeNumber(value) != 0L;
  }
  return true;
}

}  // namespace

std::optional<long> WholeNumber(const Json& value) {
  if (value.is_number_integer()) return value.get<long>();
  // Cuts the fraction, so 12.7 gives 12 and -12.7 gives -12, where design::WholeNumber answers
  // none.
  if (value.is_number()) return static_cast<long>(std::trunc(value.get<double>()));
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() > 18) return std::nullopt;
  return ParseWholeNumber(text);
}

std::vector<std::pair<std::string, Json>> RotatedSize(const Json& height, const Json& designHeight, const Json& width,
                                                      const Json& designWidth) {
  // With height "480", width "320" and no design sizes, the list is height "320", designHeight
  // 320, width "480", designWidth 480. The values are copied here, so carrying out the first write
  // cannot spoil a later one.
  std::vector<std::pair<std::string, Json>> writes;
  const auto intHeight = WholeNumber(height), intWidth = WholeNumber(width);
  writes.emplace_back("height", width);
  // A design size that is set crosses over unchanged; otherwise the plain width stands in as a
  // whole number, and a zero or unreadable one leaves designHeight unwritten.
  if (IsSet(designWidth)) writes.emplace_back("designHeight", designWidth);
  else if (intWidth && *intWidth != 0) writes.emplace_back("designHeight", *intWidth);
  writes.emplace_back("width", height);
  if (IsSet(designHeight)) writes.emplace_back("designWidth", designHeight);
  else if (intHeight && *intHeight != 0) writes.emplace_back("designWidth", *intHeight);
  return writes;
}

EditorBar::EditorBar(BaseEditor* owner, IDEController* controller, bool tabbed, std::vector<std::string> tabs)
    : wxPanel(owner, wxID_ANY, wxDefaultPosition, wxSize(-1, HEIGHT)),
      _parent(owner),
      _controller(controller),
      tabs_(std::move(tabs)),
      tabbed_(tabbed) {
  // OnPaint fills the whole area itself, so the system need not erase it first, which would
  // flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(BACKGROUND);
  SetMinSize(wxSize(-1, HEIGHT));
  Bind(wxEVT_PAINT, &EditorBar::OnPaint, this);

  row_ = new wxBoxSizer(wxHORIZONTAL);
  // A bar with a CSS tab has no Design tab and puts CSS after Code.
  const bool css = Has(tabs_, "CSS");
  auto addTab = [&](const std::string& view, const std::string& plain, const std::string& selected, int flags) {
    wxBitmapButton* button = AddButton(plain, wxString::FromUTF8(view), wxBU_EXACTFIT);
    row_->Add(button, 0, flags, 7);
    tab_buttons_.push_back({view, button, plain, selected});
    // The view name is copied, since the handler runs long after addTab's arguments are gone.
    button->Bind(wxEVT_BUTTON, [this, view](wxCommandEvent&) {
      if (view == "Design") on_design();
      else if (view == "CSS") on_css();
      else on_code();
    });
  };
  if (tabbed_) {
    row_->AddSpacer(7);
    if (!css) addTab("Design", "Design.png", "DesignSelected.png", wxTOP | wxBOTTOM);
    addTab("Code", "Code.png", "CodeSelected.png", wxTOP | wxBOTTOM | wxRIGHT);
    if (css) addTab("CSS", "css.png", "css-selected.png", wxTOP | wxBOTTOM | wxRIGHT);
  }
  // Takes up the free width, so the buttons added after it sit at the right.
  row_->AddStretchSpacer(1);

  zoom_button_ = AddButton(ZoomImage(100, false), wxString(), 0);
  zoom_button_->SetBitmapPressed(InstalledImage(ZoomImage(100, true)));
  row_->Add(zoom_button_, 0, wxALL | wxEXPAND, 7);
  zoom_button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_zoom_button(); });

  const int right = wxTOP | wxBOTTOM | wxRIGHT | wxEXPAND;
  chatgpt_button_ = AddButton("chatgpt.png", _("ChatGPT"), 0);
  row_->Add(chatgpt_button_, 0, right, 7);
  chatgpt_button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_chatgpt(); });
  eslint_button_ = AddButton("eslint.png", _("ESLint"), 0);
  row_->Add(eslint_button_, 0, right, 7);
  eslint_button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_eslint(); });
  find_button_ = AddButton("Find.png", _("Find"), 0);
  row_->Add(find_button_, 0, right, 7);
  find_button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_find(); });
  rotate_button_ = AddButton("rotate-normal-64x30.png", _("Rotate"), 0);
  row_->Add(rotate_button_, 0, right, 7);
  rotate_button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_rotate(); });
  SetSizer(row_);

  // The start state, without the owner's hook: its views do not exist yet.
  ApplyState(tabbed_ && !tabs_.empty() ? tabs_.front() : std::string());
}

wxBitmapButton* EditorBar::AddButton(const std::string& image, const wxString& tooltip, int flags) {
  auto* button = new wxBitmapButton(this, wxID_ANY, InstalledImage(image), wxDefaultPosition, wxDefaultSize,
                                    flags | wxBORDER_NONE);
  button->SetBackgroundColour(BACKGROUND);
  if (!tooltip.empty()) button->SetToolTip(tooltip);
  return button;
}

// Answers null for a view without a button, such as "Design" on a bar with a CSS tab.
wxBitmapButton* EditorBar::TabButton(const std::string& view) const {
  for (const auto& tab : tab_buttons_)
    if (tab.view == view) return tab.button;
  return nullptr;
}

void EditorBar::ApplyState(const std::string& view) {
  for (const auto& tab : tab_buttons_) {
    wxBitmap image = InstalledImage(tab.view == view ? tab.selected : tab.plain);
    tab.button->SetBitmapLabel(image);
    tab.button->SetBitmapPressed(image);
  }
  if (tabbed_) _current_tab = view;
  // Without an owner or an object there is no language to read, and the ESLint button stays
  // hidden.
  TarnObjectPtr shown = _parent ? _parent->display_object() : nullptr;
  const bool javascript = shown && shown->GetText("language") == "JavaScript";
  const bool design = tabbed_ && view == "Design";
  // An untabbed bar counts as a code view whatever name is passed.
  const bool code = !tabbed_ || view == "Code";
  zoom_button_->Show(design);
  chatgpt_button_->Show(code);
  eslint_button_->Show(code && javascript);
  find_button_->Show(true);
  rotate_button_->Show(design);
  // Hidden buttons take no room in the row, so it is laid out again after their visibility is set.
  Layout();
}

void EditorBar::language_changed() {
  // The empty name is enough here: without tabs the code buttons show, and the language is read
  // afresh.
  if (!tabbed_) ApplyState(std::string());
}

void EditorBar::EnterState(const std::string& view) {
  if (!tabbed_ || _current_tab == view) return;
  ApplyState(view);
  // Recorded before the hook: the owner's own call back ends at the test above.
  if (!_parent) return;
  if (view == "Design") _parent->on_design_tab();
  else if (view == "CSS") _parent->on_css_tab();
  else _parent->on_code_tab();
}

void EditorBar::on_design() { EnterState("Design"); }
void EditorBar::on_code() { EnterState("Code"); }
void EditorBar::on_css() { EnterState("CSS"); }

void EditorBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(BACKGROUND));
  dc.Clear();
  const wxSize size = GetClientSize();
  dc.SetPen(wxPen(BOTTOM_LINE));
  // The end point is not drawn: one past the last column.
  dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
}

void EditorBar::on_chatgpt() {
  if (_controller) _controller->ChatGPTDialog();
}

void EditorBar::on_eslint() {
  if (_parent && _parent->Answers("RunESLint")) _parent->Message("RunESLint");
  else log::GetLogger("EditorBar").Debug("No ESLint check on this page");
}

void EditorBar::on_find() {
  if (_controller) _controller->Message(this, IDECMessages::MSG_FIND_REPLACE);
}

void EditorBar::on_rotate() {
  TarnObjectPtr form = _parent ? _parent->display_object() : nullptr;
  if (!form || !_controller) return;
  for (const auto& [property, value] :
       RotatedSize(form->GetProperty("height"), form->GetProperty("designHeight"), form->GetProperty("width"),
                   form->GetProperty("designWidth")))
    _controller->set_property({form}, property, value, true);
  // One commit closes the two to four writes, and the zoom goes back to 100 before the refresh.
  _controller->_commit();
  on_zoom_menu(100);
  _controller->refresh();
}

void EditorBar::on_zoom_button() {
  // The menu can live on the stack because PopupMenu returns only after it has closed.
  ZoomMenu menu(this);
  wxPoint at = zoom_button_->GetPosition() + wxPoint(0, zoom_button_->GetSize().y);
  if constexpr (TarnBuild::MAC) at += wxPoint(9, 12);
  PopupMenu(&menu, at);
}

void EditorBar::on_zoom_menu(int level) {
  zoom_ = level;
  // Both images follow the level; the pressed one would otherwise still show the old percentage.
  zoom_button_->SetBitmapLabel(InstalledImage(ZoomImage(level, false)));
  zoom_button_->SetBitmapPressed(InstalledImage(ZoomImage(level, true)));
  if (_controller) _controller->Message(this, IDECMessages::MSG_ZOOM, MessageArgs(Json::array({level})));
}

ZoomMenu::ZoomMenu(EditorBar* bar) {
  for (int level : LEVELS) {
    wxMenuItem* item = Append(wxID_ANY, wxString::Format("%d%%", level));
    // wxID_ANY lets the toolkit choose the id, so it is read back from the item to tie each entry
    // to its own level.
    Bind(wxEVT_MENU, [bar, level](wxCommandEvent&) { bar->on_zoom_menu(level); }, item->GetId());
  }
}

}  // namespace kestrel
