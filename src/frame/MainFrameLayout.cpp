// The docking layout of the main window and its tool bar.
#include <filesystem>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/IDEPanel.h"
#include "editors/WorkPanel.h"
#include "frame/DockManager.h"
#include "frame/MainFrame.h"
#include "frame/Perspective.h"
#include "frame/TarnStatusBar.h"
#include "frame/TarnToolBar.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
// Arranges the panes around the work panel and keeps three things in step: what the docking
// manager shows, the checks in the View menu and the toggle buttons in the tool bar. The
// constructor builds the tool bar, adds the panes and then calls InitPerspective, which loads a
// layout, sets the window's rectangle and lays everything out once. Later changes come through the
// View menu, the toggles or a pane's close button, and each ends by updating the other controls.
// Dock widths survive hiding because Toggle stores them in the settings.
const log::Logger& Log() { return log::GetLogger("MainFrame"); }

// The panes that ForcePaneAbilities gives a close button and no minimize button.
const char* const kSidePanes[] = {PANE_EXPLORER, PANE_PROPERTIES, PANE_HELP, PANE_TOOLBOX};
// The toolbox pane's size in the default layout, and the narrowest that is
// still a size of its own rather than a placeholder.
const int DEFAULT_PANE_BEST[] = {200, 400};
constexpr int kMinPaneWidth = 60;

wxBitmap ToolbarImage(const std::string& name) {
  const fs::path p = fs::path(TarnBuild::INSTALL_DIR()) / "images" / "ui" / "toolbar" / name;
  wxBitmap bitmap;
  if (fs::exists(p)) bitmap = wxBitmap(wxString::FromUTF8(p.string()), wxBITMAP_TYPE_PNG);
  // True both for a file that does not exist and for one that cannot be decoded, so the buttons
  // get the stock image in either case.
  if (!bitmap.IsOk()) {
    Log().Warning("Missing image " + p.string() + "; using stock art");
    bitmap = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_TOOLBAR, wxSize(24, 24));
  }
  return bitmap;
}

// The window rectangle to use: the default one for none or for a rectangle
// that lies on no connected display.
wxRect UsableRect(const std::vector<int>& rect) {
  const wxRect fallback(DEFAULT_SIZE[0], DEFAULT_SIZE[1], DEFAULT_SIZE[2], DEFAULT_SIZE[3]);
  // The length is tested first, so the indexing after it stays in range. Four times -1 stands for
  // no stored rectangle.
  if (rect.size() != 4 || rect == std::vector<int>{-1, -1, -1, -1} || rect[2] <= 0 || rect[3] <= 0) return fallback;
  const wxRect r(rect[0], rect[1], rect[2], rect[3]);
  // Any overlap is enough: on a single display 1920 wide, a window at x 1900 is kept although just
  // 20 pixels of it show, while one at x 2000 falls back to the default.
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
    if (wxDisplay(i).GetGeometry().Intersects(r)) return r;
  Log().Info("The stored window rectangle lies on no display; using the default one");
  return fallback;
}
}  // namespace

wxAuiManager& MainFrame::Manager() { return *_mgr; }

// Empty while there is no manager, which InitPerspective takes as a request for the default
// layout.
std::string MainFrame::SavePerspective() { return _mgr ? _mgr->SavePerspective().utf8_string() : std::string(); }

// `position` orders the panes within the right dock and is ignored for the left one. Nothing is
// laid out here; that waits for the Update in InitPerspective.
void MainFrame::AddSidePane(wxWindow* window, const char* name, const wxString& caption, int position, bool left) {
  wxAuiPaneInfo info;
  info.Name(name).Caption(caption).CloseButton(true).MinimizeButton(false);
  if (left) {
    info.Left();
  } else {
    info.Right().Position(position);
  }
  _mgr->AddPane(window, info);
}

// A loaded layout brings its own pane flags, so the ones the window relies on are set again after
// loading. GetPane answers an invalid pane for an unknown name, hence the IsOk tests.
void MainFrame::ForcePaneAbilities() {
  for (const char* name : kSidePanes) {
    wxAuiPaneInfo& p = _mgr->GetPane(name);
    if (p.IsOk()) p.CloseButton(true).MinimizeButton(false);
  }
  wxAuiPaneInfo& work = _mgr->GetPane(PANE_WORK);
  // The work panel is always the visible centre, whatever the layout says.
  if (work.IsOk()) work.CenterPane().Show();
  for (const char* bar : {PANE_TOOLBAR, PANE_STATUSBAR}) {
    wxAuiPaneInfo& p = _mgr->GetPane(bar);
    if (p.IsOk()) p.DockFixed().CaptionVisible(false).PaneBorder(false).CloseButton(false);
  }
}

// Used at start-up and again for resetting the panels, so it must work both on a window not shown
// yet and on a visible, perhaps maximized one.
void MainFrame::InitPerspective(const std::string& layout, std::vector<int> rect, bool maximized) {
  std::string text = layout.empty() ? DefaultPerspective() : layout;
  if (!IsReadablePerspective(text)) {
    Log().Info("The stored window layout cannot be read by this version; using the default layout");
    text = DefaultPerspective();
  }
  // `false` holds back the layout pass until the panes are corrected below, so the window is not
  // laid out twice.
  _mgr->LoadPerspective(wxString::FromUTF8(text), false);
  const wxRect place = UsableRect(rect);
  SetSize(place);
  // OnSize moves the window back to this place up to three times if the window manager puts it
  // elsewhere, then accepts the other place. Activating the window ends this early.
  placeWanted_ = place.GetPosition();
  placeTries_ = 3;
  startMaximized_ = maximized;
  // OnStart and OnSize compare the window with this rectangle to tell whether it has reached its
  // starting size.
  startRect_ = place;
  maximizeOnShow_ = false;
  if (maximized) {
    // Shown at its normal rectangle first, then maximized: the window manager
    // gives that rectangle back when the user un-maximizes it, and the
    // toolkit learns the frame's borders of a normal window.
    if (IsShown())
      Maximize(true);
    else
      maximizeOnShow_ = true;
  } else if (IsMaximized()) {
    Maximize(false);
  }
  // Loading a layout hides the panes it does not mention, so one missing from the text is shown
  // here instead of staying lost. The status bar is not in this list because it is added below.
  for (const char* name : {PANE_EXPLORER, PANE_PROPERTIES, PANE_TOOLBAR, PANE_TOOLBOX, PANE_HELP})
    if (text.find(std::string("name=") + name) == std::string::npos) _mgr->GetPane(name).Show();
  // The layout text carries captions too, in the language it was saved in, and the toolbox may
  // have been saved as "Functions" or "Libraries".
  _mgr->GetPane(PANE_EXPLORER).Caption(_("Project Explorer"));
  _mgr->GetPane(PANE_PROPERTIES).Caption(_("Properties"));
  _mgr->GetPane(PANE_TOOLBOX).Caption(_("Toolbox"));
  _mgr->GetPane(PANE_HELP).Caption(_("Help"));
  // True on the first call; a later reset finds the status bar already managed and must not add it
  // twice.
  if (!_mgr->GetPane(PANE_STATUSBAR).IsOk())
    _mgr->AddPane(status, wxAuiPaneInfo()
                              .Name(PANE_STATUSBAR)
                              .Bottom()
                              .DockFixed()
                              .CaptionVisible(false)
                              .PaneBorder(false)
                              .CloseButton(false)
                              .MinSize(-1, TarnStatusBar::HEIGHT));
  // Has to follow the loading and the added status bar, and precede Update, which puts the flags
  // into effect.
  ForcePaneAbilities();
  _mgr->Update();
  CheckViewItems();
  SyncToggles();
}

void MainFrame::CheckViewItems() {
  // Setting the check marks from the panes' real state makes this right after any change, however
  // it came about.
  for (const auto& [id, pane] : panes) MenuCheck(MenuView, id, _mgr->GetPane(pane).IsShown());
}

void MainFrame::SyncToggles() {
  // A button is still null if its part of the tool bar has not been built, so it is tested before
  // use.
  const std::pair<wxBitmapToggleButton*, const char*> toggles[] = {{_toolbox_toggle, PANE_TOOLBOX},
                                                                   {_explorer_toggle, PANE_EXPLORER},
                                                                   {_properties_toggle, PANE_PROPERTIES},
                                                                   {_help_toggle, PANE_HELP}};
  for (const auto& [toggle, pane] : toggles)
    if (toggle) toggle->SetValue(_mgr->GetPane(pane).IsShown());
}

void MainFrame::OnMenuViewTogglePane(wxCommandEvent& event) {
  auto it = panes.find(event.GetId());
  if (it == panes.end()) return;
  // The toolkit has already flipped the check mark, so the pane follows it and only the toggle
  // buttons need syncing.
  _mgr->GetPane(it->second).Show(event.IsChecked());
  _mgr->Update();
  SyncToggles();
}

// `setting` is a reference into the settings: hiding writes the dock's width there and showing
// reads it back. A dock 240 wide is stored as 240 and gets 240 again when its pane returns.
void MainFrame::Toggle(const char* pane, int& setting, wxBitmapToggleButton* toggle) {
  wxAuiPaneInfo& p = _mgr->GetPane(pane);
  if (!p.IsOk()) return;
  if (p.IsShown()) {
    // A dock whose panes are all hidden goes away: its width is taken first.
    if (wxAuiDockInfo* dock = _mgr->DockOf(pane)) setting = dock->size;
    p.Hide();
    if (toggle) toggle->SetValue(false);
  } else {
    p.Show();
    if (toggle) toggle->SetValue(true);
    // The dock of a hidden pane may not exist; this pass creates it, so that DockOf can find it
    // and its width can be set.
    _mgr->Update();
    wxAuiDockInfo* dock = _mgr->DockOf(pane);
    // A stored 0 means no width is known, and the dock keeps the one the manager chose.
    if (dock && setting != 0) dock->size = setting;
  }
  // Applies the hiding, or the width set on the dock after the first pass.
  _mgr->Update();
  CheckViewItems();
}

void MainFrame::on_toggle_toolbox() { Toggle(PANE_TOOLBOX, settings->paneLeft, _toolbox_toggle); }
// Explorer, properties and help share the right dock, hence one common width.
void MainFrame::on_toggle_explorer() { Toggle(PANE_EXPLORER, settings->paneRight, _explorer_toggle); }
void MainFrame::on_toggle_properties() { Toggle(PANE_PROPERTIES, settings->paneRight, _properties_toggle); }
void MainFrame::on_toggle_help() { Toggle(PANE_HELP, settings->paneRight, _help_toggle); }

// The event arrives while the pane is still shown, so the toggle functions take their hiding
// branch: they store the dock's width and update button and menu.
void MainFrame::on_pane_close(wxAuiManagerEvent& event) {
  // Not skipped: a second run would show the pane again.
  const wxString name = event.GetPane() ? event.GetPane()->name : wxString();
  if (name == PANE_EXPLORER) {
    on_toggle_explorer();
  } else if (name == PANE_PROPERTIES) {
    on_toggle_properties();
  } else if (name == PANE_HELP) {
    on_toggle_help();
  } else if (name == PANE_TOOLBOX) {
    on_toggle_toolbox();
  }
}

void MainFrame::Recaption(const wxString& caption) {
  // A reference into the manager's own list, no longer valid after DetachPane; what is needed
  // later is copied out before that.
  const wxAuiPaneInfo& old = _mgr->GetPane(PANE_TOOLBOX);
  const bool shown = old.IsShown();
  // The pane keeps its size: added without one it takes the panel's size of
  // the moment, which is tiny while it is hidden, and is stored so.
  wxSize best = old.best_size;
  // In a vertical dock the size is the width the user sees, which may differ from the pane's best
  // size after a sash was dragged.
  if (wxAuiDockInfo* dock = _mgr->DockOf(PANE_TOOLBOX); dock && dock->IsVertical()) best.x = dock->size;
  // A width of 40, say, is below the minimum of 60, so the pane gets 200 by 400.
  if (best.x < kMinPaneWidth || best.y <= 0) best = wxSize(DEFAULT_PANE_BEST[0], DEFAULT_PANE_BEST[1]);
  // Every selection comes here: a pane already in the place that adding it
  // again would give keeps it and only has its caption redrawn, without
  // laying the whole window out again.
  const wxAuiPaneInfo placed = wxAuiPaneInfo().Left();
  if (old.IsOk() && old.IsDocked() && old.dock_direction == placed.dock_direction &&
      old.dock_layer == placed.dock_layer && old.dock_row == placed.dock_row && old.dock_pos == placed.dock_pos &&
      old.HasCloseButton() && !old.HasMinimizeButton()) {
    wxAuiPaneInfo& pane = _mgr->GetPane(PANE_TOOLBOX);
    // Stored even when the caption stays the same, so that a saved layout holds the current width.
    pane.BestSize(best);
    if (pane.caption != caption) {
      pane.Caption(caption);
      _mgr->RefreshCaption(PANE_TOOLBOX);
    }
    return;
  }
  // Reached when the pane floats or sits elsewhere: it is taken out and added on the left again.
  // Detaching leaves the panel's window alive.
  _mgr->DetachPane(Toolbox);
  _mgr->AddPane(Toolbox, wxAuiPaneInfo()
                             .Name(PANE_TOOLBOX)
                             .Caption(caption)
                             .Left()
                             .CloseButton(true)
                             .MinimizeButton(false)
                             .BestSize(best));
  // A newly added pane is visible, so one that was hidden is hidden again before the layout pass.
  _mgr->GetPane(PANE_TOOLBOX).Show(shown);
  _mgr->Update();
}

// The three functions show the same pane under another caption; none of them changes the panel's
// contents here.
void MainFrame::toolbox2functions() { Recaption(_("Functions")); }
void MainFrame::functions2toolbox() { Recaption(_("Toolbox")); }
void MainFrame::toolbox2libraries() { Recaption(_("Libraries")); }

void MainFrame::BuildToolBar() {
  runButton = new wxBitmapButton(MainToolBar, wxID_ANY, ToolbarImage("start-normal-24x24.png"), wxDefaultPosition,
                                 wxDefaultSize, wxBORDER_NONE | wxBU_EXACTFIT);
  runButton->SetBitmapPressed(ToolbarImage("start-pressed-24x24.png"));
  runButton->SetBitmapCurrent(ToolbarImage("start-mouseover-24x24.png"));
  runButton->SetToolTip(_("Run your app"));
  // Run by name through the command table, so an entry replaced later takes effect without binding
  // the button again.
  runButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunCommand("OnToolClickStart"); });
  MainToolBar->AddControl(runButton);

  std::string server;
  // The label names the server of the first stored entry. With no entry, or one without a server,
  // the general wording is used.
  if (!settings->deploy_servers.empty()) {
    auto it = settings->deploy_servers.front().find("server");
    if (it != settings->deploy_servers.front().end()) server = it->second;
  }
  const wxString ftp =
      server.empty()
          ? _("Deploy to SFTP/FTP server")
          : wxString::FromUTF8(Substitute(_("Deploy to {ftp_server}").utf8_string(), "{ftp_server}", server));
  DEP_LASTMODE = -1;
  // These numbers are positions in the list filled below; moving, adding or removing an entry
  // means changing both together.
  DEP_SFTP = 2;
  DEP_LOCAL = 3;
  DEP_REFRESH = 4;
  DEP_GALEBUILDER = 5;
  wxArrayString entries;
  entries.Add(_("Start in Desktop Browser"));
  entries.Add(_("Deploy to GaleServer"));
  entries.Add(ftp);
  entries.Add(_("Deploy to local folder"));
  entries.Add(_("Refresh Deploy"));
  entries.Add(_("Make Native App with GaleBuilder"));
  deploy_choice = new wxChoice(MainToolBar, wxID_ANY, wxDefaultPosition, wxDefaultSize, entries);
  // A copy, so that the toolkit's shared stock font keeps its size.
  wxFont font = *wxSWISS_FONT;
  font.SetPointSize(font.GetPointSize() + 1);
  deploy_choice->SetFont(font);
  int stored = settings->ide_deployChooser;
  // With six entries 0 to 5 are valid; a stored 6 or -1 selects the first.
  if (stored < 0 || stored >= static_cast<int>(entries.size())) stored = 0;
  deploy_choice->SetSelection(stored);
  // The status bar tells what the chooser shows, also after a run of another
  // mode (Start in Desktop Browser) in the last session.
  if (!DeployMode().empty()) {
    // Setting the selection in code sends no choice event, so the mode is brought in line by hand
    // before its location is shown.
    ModeFromChooser(stored);
    SetStatusText(DeployLocation(), 1);
  }
  deploy_choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { RunCommand("OnDeployChoice"); });
  MainToolBar->AddControl(deploy_choice);

  MainToolBar->AddSeparator();

  struct ToggleDef {
    // Address of the member that receives the new button, which SyncToggles and the toggle
    // handlers use later.
    wxBitmapToggleButton** button;
    const char* image;
    wxString tip;
    void (MainFrame::*handler)();
  };
  const ToggleDef toggles[] = {
      {&_toolbox_toggle, "toolbox", _("Toggle Toolbox"), &MainFrame::on_toggle_toolbox},
      {&_explorer_toggle, "explorer", _("Toggle Project Explorer"), &MainFrame::on_toggle_explorer},
      {&_properties_toggle, "properties", _("Toggle Properties"), &MainFrame::on_toggle_properties},
      {&_help_toggle, "help", _("Toggle Help"), &MainFrame::on_toggle_help}};
  for (const auto& t : toggles) {
    const std::string base = t.image;
    auto* b = new wxBitmapToggleButton(MainToolBar, wxID_ANY, ToolbarImage(base + "-normal-24x24.png"),
                                       wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxBU_EXACTFIT);
    b->SetBitmapPressed(ToolbarImage(base + "-selected-24x24.png"));
    b->SetBitmapCurrent(ToolbarImage(base + "-mouseover-24x24.png"));
    b->SetToolTip(t.tip);
    // Copied out for the lambda, because the table it comes from ends with this function.
    auto handler = t.handler;
    b->Bind(wxEVT_TOGGLEBUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); });
    MainToolBar->AddControl(b);
    *t.button = b;
  }
  MainToolBar->Realize();
  // Stays disabled until a project is open; OpenStartProject enables it when the start-up project
  // loads.
  EnableToolBar(false);
}

void MainFrame::EnableToolBar(bool enable) { MainToolBar->Enable(enable); }

}  // namespace kestrel
