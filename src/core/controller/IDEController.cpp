/*
 * Sets up the controller's shared state and routes messages between the registered views, the main
 * window and the controller's own handlers. Construction loads the palette first, then derives
 * from it the language and form size choices, the completion data, the icons and the toolbox.
 * Views join through append_panel or AddBroadcastView and leave when their registration is reset,
 * which hands a role back to an earlier holder. Message picks its receivers from the destination
 * mask; services of the main window are reached by a cast that gives null while there is no
 * window.
 */
#include "core/controller/IDEController.h"

#include <algorithm>
#include <filesystem>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "core/controller/AppContext.h"
#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/GeneratorLink.h"
#include "core/controller/IDEPanel.h"
#include "core/controller/PaletteArtProvider.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "core/dialogs/WxHost.h"
#include "model/code/Csv.h"
#include "model/object/PaletteLoader.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("IDEController");
  return l;
}

IDEController::Clock::time_point Year1980() {
  std::tm t{};
  // tm_year counts from 1900, so 80 is 1980; the -1 below leaves it to mktime to work out daylight
  // saving.
  t.tm_year = 80;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  return IDEController::Clock::from_time_t(std::mktime(&t));
}

// Pairs two parallel arrays by position and stops at the shorter one, so keys [1, "b"] with values
// ["One"] give just ("1", "One"). Entries that are not strings are written as JSON text; a missing
// or misshapen shadow gives an empty list.
std::vector<std::pair<std::string, std::string>> KeyValuePairs(const Json* shadow) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!shadow || !shadow->is_object()) return out;
  auto keys = shadow->find("keys");
  auto values = shadow->find("values");
  if (keys == shadow->end() || values == shadow->end() || !keys->is_array() || !values->is_array()) return out;
  auto text = [](const Json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); };
  for (std::size_t i = 0; i < keys->size() && i < values->size(); ++i)
    out.emplace_back(text((*keys)[i]), text((*values)[i]));
  return out;
}

int AddTwist(wxImageList& list, const std::string& file) {
  wxImage image;
  {
    // Keeps the toolkit from reporting a bad image itself; the warning below is logged after this
    // scope ends.
    wxLogNull quiet;
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) image.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG);
  }
  if (!image.IsOk()) {
    Log().Warning("Missing toolbox image: " + file);
    // A blank image still takes a place in the list, so the caller gets an index it can use.
    image = wxImage(16, 16, true);
  }
  // The list is made for 16x16 images, so other sizes are scaled to fit.
  if (image.GetWidth() != 16 || image.GetHeight() != 16) image.Rescale(16, 16);
  return list.Add(wxBitmap(image));
}

}  // namespace

IDEController::IDEController(std::shared_ptr<Settings> s, IHost* host)
    : settings(std::move(s)),
      self_(std::make_shared<IDEController*>(this)),
      design_generator(DefaultDesignGenerator),
      host_(host) {
  // Both times start equal, so DeployedSinceFileAdded, which compares with >=, holds until a file
  // is noted as added.
  _last_deploy = Year1980();
  _last_file_added = Year1980();
  InstallHandlers();

  TarnLoader::ToolboxLocations where{TarnBuild::INSTALL_DIR(), settings ? settings->userToolbox : std::string(),
                                     App().DOCUMENTS_DIR};
  auto loaded = TarnLoader::loadpalette("toolbox", where, Host());
  palette = std::move(loaded.palette);
  metapalette = std::move(loaded.meta);

  if (PaletteClassPtr page = palette.Find("Page")) {
    languages = KeyValuePairs(page->Shadow("language"));
    form_sizes = KeyValuePairs(page->Shadow("defaultformsize"));
  }

  completion.InitAutoComplete(CompletionDataDir(), palette);

  // Pushed before BuildTools runs, because that asks wxArtProvider for each tool's bitmap by class
  // name.
  art_ = new PaletteArtProvider(palette);
  wxArtProvider::Push(art_);

  // The list must exist before the twist images and the tool bitmaps are added to it; their
  // indexes refer to this list.
  toolimgs = std::make_shared<wxImageList>(16, 16, true);
  const fs::path imagesDir = fs::path(TarnBuild::INSTALL_DIR()) / "images";
  TOOL_IMG_CLOSED = AddTwist(*toolimgs, (imagesDir / "twist-closed.png").string());
  TOOL_IMG_OPEN = AddTwist(*toolimgs, (imagesDir / "twist-open.png").string());

  BuildTools();

  if (settings) {
    for (const auto& stored : settings->recentFiles) {
      std::string path = fs::path(AbsoluteProjectPath(stored)).make_preferred().string();
      // When no absolute path can be made, the stored spelling is kept so the entry is not lost.
      if (path.empty()) path = stored;
      recentFiles.emplace_back(RepairDrivePath(path, TarnBuild::WIN), wxWindow::NewControlId());
    }
  }

  LoadUiLanguages(fs::path(TarnBuild::INSTALL_DIR()) / "locale");
  Log().Debug("Controller made");
}

IDEController::~IDEController() {
  // At the application's own end the toolkit deletes its providers itself.
  if (art_ && wxTheApp) wxArtProvider::Delete(art_);
}

std::string IDEController::RepairDrivePath(std::string path, bool windows) {
  // A drive-relative spelling (C:folder) stored by older versions means the
  // drive's root; only Windows paths have drives.
  if (windows && path.size() >= 3 && path[1] == ':' && path[2] != '\\') path.insert(2, "\\");
  return path;
}

// Starts again from English, adds one entry per subfolder under the toolkit's description of its
// code, or the bare code if the toolkit does not know it, and then lets languages.csv replace
// names. File system checks report through ec, so a missing folder leaves English alone.
void IDEController::LoadUiLanguages(const fs::path& locale) {
  ui_languages.clear();
  ui_languages["en"] = "English";
  std::error_code ec;
  if (fs::is_directory(locale, ec)) {
    for (const auto& entry : fs::directory_iterator(locale, ec)) {
      if (!entry.is_directory(ec)) continue;
      const std::string code = entry.path().filename().string();
      const wxLanguageInfo* info = wxLocale::FindLanguageInfo(wxString::FromUTF8(code));
      ui_languages[code] = info ? info->Description.utf8_string() : code;
    }
  }
  const fs::path csv = locale / "languages.csv";
  if (!fs::is_regular_file(csv, ec)) return;
  try {
    for (const auto& row : ParseCsv(ReadWholeFile(csv.string()))) {
      if (row.size() != 2) continue;
      // The table only renames languages already listed; a row for a language without a folder
      // adds nothing. English is listed from the start, so a row for "en" can rename it.
      auto it = ui_languages.find(row[0]);
      if (it != ui_languages.end()) it->second = row[1];
    }
  } catch (const std::exception& e) {
    // The names gathered before the failure stay in use.
    Log().Warning(Fmt("Cannot read {}: {}", csv.string(), e.what()));
  }
}

void IDEController::SetFrame(wxFrame* mainFrame) { frame = mainFrame; }

void IDEController::ForgetFrame(const wxFrame* mainFrame) {
  if (frame == mainFrame) frame = nullptr;
}

ViewRegistration IDEController::append_panel(const std::string& role, IDEPanel* panel) {
  // An unknown role is logged and gets no slot, but the panel still joins the broadcast list
  // below.
  if (IDEPanel** slot = RoleSlot(role)) {
    *slot = panel;
    roles_.emplace_back(role, panel);
  } else {
    Log().Warning("Unknown panel role: " + role);
  }
  return AddBroadcastView(panel);
}

ViewRegistration IDEController::AddBroadcastView(ControllerProtocol* v) {
  _panels.push_back(v);
  // The registration gets self_ rather than a bare pointer, so it can tell later whether the
  // controller still exists.
  return ViewRegistration(self_, v);
}

IDEPanel** IDEController::RoleSlot(const std::string& role) {
  if (role == "work") return &_work;
  if (role == "proj") return &_proj;
  if (role == "prop") return &_prop;
  if (role == "tool") return &_tool;
  if (role == "help") return &_help;
  return nullptr;
}

IDEPanel* IDEController::PanelOf(const std::string& role) const {
  IDEPanel** slot = const_cast<IDEController*>(this)->RoleSlot(role);
  return slot ? *slot : nullptr;
}

// Takes the view off the broadcast list, then gives up its newest role entry. With A and then B
// registered for "work", B leaving makes A the work panel again, while A leaving first keeps B in
// place.
void IDEController::Unregister(const ControllerProtocol* v) {
  auto listed = std::find(_panels.begin(), _panels.end(), v);
  if (listed != _panels.end()) _panels.erase(listed);
  auto held = std::find_if(roles_.rbegin(), roles_.rend(),
                           [&](const auto& r) { return static_cast<const ControllerProtocol*>(r.second) == v; });
  if (held == roles_.rend()) return;
  const std::string role = held->first;
  // The base of the following reverse iterator is the forward iterator to the same element, which
  // erase needs.
  roles_.erase(std::next(held).base());
  // The role goes back to the view registered for it before, if any.
  IDEPanel* previous = nullptr;
  // The list runs from oldest to newest, so the last hit is the most recent remaining holder.
  for (const auto& [r, panel] : roles_)
    if (r == role) previous = panel;
  // Not null here, because append_panel stores only roles that RoleSlot knows.
  IDEPanel** slot = RoleSlot(role);
  if (static_cast<const ControllerProtocol*>(*slot) == v) *slot = previous;
}

// The source's view becomes null, so a Reset of the source no longer unregisters the view that has
// moved here.
ViewRegistration::ViewRegistration(ViewRegistration&& other) noexcept
    : controller_(std::move(other.controller_)), view_(std::exchange(other.view_, nullptr)) {}

ViewRegistration& ViewRegistration::operator=(ViewRegistration&& other) noexcept {
  if (this != &other) {
    // The view held until now is unregistered before the new one is taken over; the self check
    // keeps an assignment to itself from dropping its own view.
    Reset();
    controller_ = std::move(other.controller_);
    view_ = std::exchange(other.view_, nullptr);
  }
  return *this;
}

void ViewRegistration::Reset() {
  if (!view_) return;
  // The lock fails once the controller is gone, and then there is no list left to leave.
  if (auto controller = controller_.lock()) (*controller)->Unregister(view_);
  view_ = nullptr;
  controller_.reset();
}

void IDEController::EslintReportGone(const ClipboardMessageDialog* report) {
  if (_eslint == report) _eslint = nullptr;
}

void IDEController::CloseEslintReport() {
  // Forgotten before it is destroyed, so a late EslintReportGone from the old window cannot clear
  // a newer report kept meanwhile.
  ClipboardMessageDialog* old = std::exchange(_eslint, nullptr);
  if (old) old->Destroy();
}

void IDEController::FindDialogGone(const IFindDialog* dialog) {
  if (_find == dialog) _find = nullptr;
}

void IDEController::ShowDeployLocation() {
  if (deploy_location) SetStatusText(deploy_location(), 1);
}

void IDEController::SetCurrent(const TarnObjectPtr& project) {
  _current = project;
  if (auto* services = dynamic_cast<IFrameServices*>(frame)) services->SetTitleBar(project);
}

void IDEController::SetFocus(void* panel) {
  Log().Debug(Fmt("Panel focus changed: {}", panel));
  _focus = panel;
}

// Rebuilds the categories from palette classes of the given levels, by default PAL_WIDGET and
// PAL_IWEBKIT. A class may name one category as a string or several as an array and is listed
// under each; a class without either is left out of the toolbox.
void IDEController::BuildTools(std::vector<int> levels) {
  if (levels.empty()) levels = {TarnLoader::PAL_WIDGET, TarnLoader::PAL_IWEBKIT};
  tools.clear();
  for (const auto& cls : palette.Classes()) {
    if (std::find(levels.begin(), levels.end(), cls->Level()) == levels.end()) continue;
    Json categories = cls->GetAttribute("_category");
    if (categories.is_string()) categories = Json::array({categories});
    if (!categories.is_array()) continue;
    for (const auto& c : categories) {
      if (!c.is_string()) continue;
      const std::string category = c.get<std::string>();
      wxBitmap bitmap = wxArtProvider::GetBitmap(wxString::FromUTF8(cls->Name()), wxART_OTHER, wxSize(16, 16));
      // A class without an icon gets a blank one, so each entry has an image index.
      if (!bitmap.IsOk()) bitmap = wxBitmap(wxImage(16, 16, true));
      int index = toolimgs->Add(bitmap);
      auto it = std::find_if(tools.begin(), tools.end(), [&](const ToolCategory& t) { return t.name == category; });
      if (it == tools.end()) {
        tools.push_back({category, {}});
        it = std::prev(tools.end());
      }
      it->entries.emplace_back(cls->Name(), index);
    }
  }
  for (auto& category : tools) {
    // Stable, so entries with equal display names stay in palette order; the categories themselves
    // stay in the order they were first met.
    std::stable_sort(category.entries.begin(), category.entries.end(), [&](const auto& a, const auto& b) {
      return palette.Find(a.first)->GetText("_displayname") < palette.Find(b.first)->GetText("_displayname");
    });
  }
}

std::string IDEController::StartProject(const std::string& commandLineFile) const {
  if (!commandLineFile.empty() || recentFiles.empty()) return commandLineFile;
  return recentFiles.back().first;
}

// Moves the path to the end, the most recent place, which StartProject reads. A known path keeps
// its menu command id; a new one is given a fresh id.
void IDEController::UpdateRecentFiles(const std::string& path) {
  auto it = std::find_if(recentFiles.begin(), recentFiles.end(), [&](const auto& e) { return e.first == path; });
  if (it == recentFiles.end()) {
    recentFiles.emplace_back(path, wxWindow::NewControlId());
    return;
  }
  auto entry = *it;
  recentFiles.erase(it);
  recentFiles.push_back(entry);
}

void IDEController::RemoveRecentFile(const std::string& path) {
  recentFiles.erase(
      std::remove_if(recentFiles.begin(), recentFiles.end(), [&](const auto& e) { return e.first == path; }),
      recentFiles.end());
}

void IDEController::enable_wait_cursor() {
  if (frame) frame->SetCursor(wxCursor(wxCURSOR_WAIT));
}

void IDEController::disable_wait_cursor() {
  if (frame) frame->SetCursor(wxCursor(wxCURSOR_ARROW));
}

void IDEController::toggle_accelerators(bool enabled) {
  if (!frame) return;
  if (enabled) {
    // Nothing was saved if the table was not disabled before, so enabling then changes nothing.
    if (_accelerators) {
      frame->SetAcceleratorTable(*_accelerators);
      _accelerators.reset();
    }
  } else if (!_accelerators) {
    // Saved only on the first disabling; a second would otherwise save the empty table over the
    // real one. Calls are not counted, so one enabling undoes several disablings.
    const wxAcceleratorTable* current = frame->GetAcceleratorTable();
    _accelerators = std::make_unique<wxAcceleratorTable>(current ? *current : wxNullAcceleratorTable);
    frame->SetAcceleratorTable(wxNullAcceleratorTable);
  }
}

IHost* IDEController::Host() {
  // A host given from outside wins; otherwise one is made on first need and reused.
  if (host_) return host_;
  if (!ownHost_) ownHost_ = std::make_unique<WxHost>(frame);
  return ownHost_.get();
}

void IDEController::SetStatusText(const std::string& text, int field) {
  if (auto* services = dynamic_cast<IFrameServices*>(frame)) services->SetStatusText(text, field);
}

void IDEController::PostStatusText(const std::string& text) {
  // Goes through Message, so unlike SetStatusText above it is dropped once closing is set.
  Message(this, IDECMessages::MSG_SET_STATUS_TEXT, MessageArgs(Json::array({text})));
}

IWorkPanel* IDEController::Work() const { return dynamic_cast<IWorkPanel*>(_work); }
IProjectTree* IDEController::Tree() const { return dynamic_cast<IProjectTree*>(_proj); }

// ---- messages

Json IDEController::Message(const void*, const IDECMessage& message, MessageArgs args) {
  using namespace IDECMessages;
  Log().Debug(Fmt("Message received - destination: {}, message: {}", message.mask, message.method));
  // DEST_CONTROLLER is 0 and has no bit to test, so it is compared whole. This comes before the
  // closing check, so the controller's handlers still answer while the window closes.
  if (message.mask == DEST_CONTROLLER) {
    // The method name goes first, so that find can pass it on.
    Json full = Json::array({message.method});
    for (const auto& a : args.args) full.push_back(a);
    Json answer;
    if (handlers_.Call(message.method, MessageArgs(std::move(full), args.kwargs), answer)) return answer;
    // No handler has this name; the sender gets a null answer.
    return nullptr;
  }
  if (closing) return nullptr;
  Json answer;
  // Each addressed receiver overwrites the answer, even with null when its slot is empty.
  // MSG_COMMIT has mask 2 | 4 = 6, so the work panel hears it first and the property panel's
  // answer is returned.
  auto toView = [&](ControllerProtocol* v) { answer = v ? v->Message(message.method, args) : Json(); };
  if (message.mask & DEST_MAINFRAME) {
    auto* services = dynamic_cast<IFrameServices*>(frame);
    answer = services ? services->Message(message.method, args) : Json();
  }
  if (message.mask & DEST_WORKPANEL) toView(_work);
  if (message.mask & DEST_PROPPANEL) toView(_prop);
  if (message.mask & DEST_PROJPANEL) toView(_proj);
  if (message.mask & DEST_HELPPANEL) toView(_help);
  return answer;
}

void IDEController::InstallHandlers() { InstallFindHandlers(); }

}  // namespace kestrel
