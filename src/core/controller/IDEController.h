// The one controller of a running environment: it owns the open project with
// its flat object index, the selection last broadcast, the clipboard, the
// palette and the toolbox categories, the recent files and the interface
// languages, and drives every registered view through ControllerProtocol.
// Every change is applied to the model first and then broadcast.
//
// Objects are held by shared_ptr everywhere (selection, clipboard, index,
// views), so an object deleted or cut from the project stays alive while any
// of them still holds it.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/controller/BusyCursor.h"
#include "core/controller/ControllerProtocol.h"
#include "core/controller/IDECMessages.h"
#include "core/controller/MessageTable.h"
#include "core/controller/ProjectSecrets.h"
#include "core/controller/ViewServices.h"
#include "core/dialogs/Images.h"
#include "model/code/Completion.h"
#include "model/object/PaletteClass.h"
#include "model/object/TarnObject.h"

class wxFrame;
class wxImageList;
class wxAcceleratorTable;
class wxArtProvider;
class wxWindow;

namespace kestrel {

class Settings;
class IDEPanel;
class ClipboardMessageDialog;
class Generator;
class GeneratorLink;
class FormOutputCache;
class ObjectGenerator;
class ICodeTranslator;

// One toolbox category: its name and its (palette entry name, image index) rows.
struct ToolCategory {
  std::string name;
  std::vector<std::pair<std::string, int>> entries;
};

class FindPattern;

// Where the running search began: the caret position in the start object's
// code, the start object, and whether the search has since passed an end of
// a text. Views read it from the named argument "find_start".
struct FindStart {
  long pos = 0;
  TarnObjectPtr obj;
  bool wrap = false;
  // {"pos", "obj" (the object's uuid, or null), "wrap"}.
  Json ToJson() const;
};

class IDEController : public IObjectController {
 public:
  using Clock = std::chrono::system_clock;
  using IndexMap = std::map<TarnObjectPtr, std::vector<TarnObjectPtr>>;
  // Makes the design folder of the current project; answers the folder.
  using DesignGenerator = std::function<std::optional<std::string>(IDEController&)>;

  // Loads the palette (message boxes through `host`, else over the main window).
  explicit IDEController(std::shared_ptr<Settings> settings, IHost* host = nullptr);
  ~IDEController() override;
  IDEController(const IDEController&) = delete;
  IDEController& operator=(const IDEController&) = delete;

  // What the last save of the open project left: while no value, child or
  // class attribute changed since and its files are as it left them, a save
  // would write nothing and is skipped.
  struct FileStamp {
    std::string path;
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
  };
  struct SavedState {
    std::weak_ptr<TarnObject> project;
    std::string fileName;
    std::uint64_t values = 0, attributes = 0;
    std::vector<FileStamp> files;
  };

  // ---- what the views read
  // The process-wide settings (shared, not owned; null in some tests).
  Settings* GetSettings() const { return settings.get(); }
  Images& GetImages() { return images; }
  const Palette& GetPalette() const { return palette; }
  const Json& GetMetapalette() const { return metapalette; }
  // The project language and default form size choices: (key, value) pairs.
  const std::vector<std::pair<std::string, std::string>>& GetLanguages() const { return languages; }
  const std::vector<std::pair<std::string, std::string>>& GetFormSizes() const { return form_sizes; }
  CompletionModel& GetCompletion() { return completion; }
  const CompletionModel& GetCompletion() const { return completion; }
  wxImageList* GetToolImages() const { return toolimgs.get(); }
  int ToolImageClosed() const { return TOOL_IMG_CLOSED; }
  int ToolImageOpen() const { return TOOL_IMG_OPEN; }
  const std::vector<ToolCategory>& GetTools() const { return tools; }
  // (path, menu command id), the oldest first.
  const std::vector<std::pair<std::string, int>>& GetRecentFiles() const { return recentFiles; }
  const std::map<std::string, std::string>& GetUiLanguages() const { return ui_languages; }
  // The interface languages: English, one for each folder of `localeFolder`,
  // named as its "languages.csv" says (made at start from the installation's).
  void LoadUiLanguages(const std::filesystem::path& localeFolder);
  wxFrame* GetFrame() const { return frame; }
  // The selection and the view name last broadcast by `select`.
  const Selection& GetSelection() const { return selection; }
  const std::optional<std::string>& GetSelectedView() const { return view; }
  // The panel last reported through SetFocus.
  void* GetFocus() const { return _focus; }
  // The views in broadcast order, and the view registered for a role (proj,
  // prop, help, tool or work; null for none).
  const std::vector<ControllerProtocol*>& Views() const { return _panels; }
  IDEPanel* PanelOf(const std::string& role) const;
  // The object index of every open project.
  const IndexMap& ObjectIndex() const { return _meta; }
  // The paths of external files deleted at the next save.
  const std::vector<std::string>& DeleteQueue() const { return _delqueue; }

  // ---- what the views change
  // The objects last copied by the explorer or the design editor.
  const std::vector<TarnObjectPtr>& GetClipboard() const { return clipboard; }
  void CopyToClipboard(std::vector<TarnObjectPtr> objects) { clipboard = std::move(objects); }
  // The controller's own unsaved-change flag (the views keep theirs).
  bool OwnDirty() const { return _dirty; }
  void MarkDirty() { _dirty = true; }
  void MarkClean() { _dirty = false; }
  // Set when the main window closes: views get no more messages.
  bool IsClosing() const { return closing; }
  void SetClosing(bool value) { closing = value; }
  // Uploads by FTP use active mode (command line).
  bool FtpActive() const { return ftp_active; }
  void UseActiveFtp(bool active) { ftp_active = active; }
  // An upload (FTP or SFTP) went out, a code module was added; refreshing
  // the deployment is offered while no module was added since the upload.
  void NoteDeployed() { _last_deploy = Clock::now(); }
  void NoteFileAdded() { _last_file_added = Clock::now(); }
  Clock::time_point LastDeploy() const { return _last_deploy; }
  bool DeployedSinceFileAdded() const { return _last_deploy >= _last_file_added; }
  // The property grid's pop-up code editor is open.
  bool PopupEditorOpen() const { return _samegrid; }
  void PopupEditorOpened() { _samegrid = true; }
  void PopupEditorClosed() { _samegrid = false; }
  // The CSS view changed the project's style sheet; `refresh` clears it.
  bool ProjectCssModified() const { return _project_css_modified; }
  void NoteProjectCssModified() { _project_css_modified = true; }
  // The window of the last ESLint report, hidden when closed.
  ClipboardMessageDialog* EslintReport() const { return _eslint; }
  void KeepEslintReport(ClipboardMessageDialog* report) { _eslint = report; }
  // The report window went: forgotten when it is the kept one.
  void EslintReportGone(const ClipboardMessageDialog* report);
  // The kept report window goes (another report takes its place).
  void CloseEslintReport();
  // The last find request, where the running search began, and whether the
  // last find step found.
  const std::optional<Json>& GetFindRequest() const { return find_next_message; }
  const FindStart& GetFindStart() const { return find_next_start; }
  bool LastFindFound() const { return _found; }
  // The Find dialog, made on first use by the installed maker.
  IFindDialog* GetFindDialog() const { return _find; }
  void SetFindDialogMaker(std::function<IFindDialog*(IDEController&)> maker) { make_find_dialog = std::move(maker); }
  // The dialog went: forgotten when it is the one kept.
  void FindDialogGone(const IFindDialog* dialog);

  // A generator for the design side: the project's folder, and the forms'
  // required files kept from one use to the next (a design page names the
  // files of the whole project, of which one form changed).
  ObjectGenerator DesignObjectGenerator(const TarnObject& project, std::shared_ptr<ICodeTranslator> translator);

  // Hooks of neighbouring subsystems. The design generator starts as the
  // application generator in design mode; tests may count or replace it.
  const DesignGenerator& GetDesignGenerator() const { return design_generator; }
  void SetDesignGenerator(DesignGenerator generator) { design_generator = std::move(generator); }
  static std::optional<std::string> DefaultDesignGenerator(IDEController& controller);
  // The application generator on this controller (made on first use).
  Generator& generator();
  // At shut-down: the design and run folders of the session go.
  void RemoveSessionFolders();
  // Shows or raises the assistant.
  void SetChatDialog(std::function<void()> show) { chat_dialog = std::move(show); }
  // The status text of the deploy location (empty without the hook), and
  // showing it in status bar field 1.
  void SetDeployLocation(std::function<std::string()> location) { deploy_location = std::move(location); }
  std::string DeployLocation() const { return deploy_location ? deploy_location() : std::string(); }
  void ShowDeployLocation();

  // ---- services (state)
  void SetFrame(wxFrame* mainFrame);
  // Forgets the main window when it is this one (it is going).
  void ForgetFrame(const wxFrame* mainFrame);
  // Registers a view for a role (proj, prop, help, tool or work) and on the
  // broadcast list; it stays until the answered registration goes. A role's
  // view is the one registered for it last that is still registered.
  [[nodiscard]] ViewRegistration append_panel(const std::string& role, IDEPanel* panel);
  // A view that only hears the broadcasts (the pop-up code editor).
  [[nodiscard]] ViewRegistration AddBroadcastView(ControllerProtocol* view);
  void SetCurrent(const TarnObjectPtr& project);
  void SetFocus(void* panel);
  void BuildTools(std::vector<int> levels = {});
  void UpdateRecentFiles(const std::string& path);
  // The project the window opens at start-up: the command line's, else the
  // most recently used one (empty for none).
  std::string StartProject(const std::string& commandLineFile) const;
  void RemoveRecentFile(const std::string& path);
  void enable_wait_cursor();
  void disable_wait_cursor();
  void toggle_accelerators(bool enabled = true);
  bool accelerators_disabled() const { return _accelerators != nullptr; }
  // The message boxes of the model and the controller.
  IHost* Host();
  void SetHost(IHost* host) { host_ = host; }
  // Status bar field `field` of the main window.
  void SetStatusText(const std::string& text, int field = 0);

  // Routes one message (Part of the message table): mask 0 to the controller
  // itself, else to each view whose bit is set; answers the last answer.
  Json Message(const void* source, const IDECMessage& message, MessageArgs args = {});
  // The controller's own methods reached by mask 0; neighbouring features
  // (find, deploy) add theirs here.
  MessageTable& Handlers() { return handlers_; }
  const MessageTable& Handlers() const { return handlers_; }

  // ---- editing operations
  void select(const Selection& selection, const std::string& view = "Design");
  void set_property(const Selection& selection, const std::string& property, const Json& value,
                    bool batch = false);
  void append(const Selection& selection, bool batch = false, TarnObjectPtr container = nullptr);
  // `delete`: removes the objects; the project and the page are never removed.
  void delete_(const Selection& selection);
  void DeleteObject(const TarnObjectPtr& object);
  TarnObjectPtr AddWidget(const PaletteClassPtr& cls, long left = 0, long top = 0, bool batch = false,
                          TarnObjectPtr container = nullptr);
  TarnObjectPtr AddWidget(const TarnObjectPtr& copy, long left = 0, long top = 0, bool batch = false,
                          TarnObjectPtr container = nullptr);
  TarnObjectPtr AddForm(const PaletteClassPtr& cls, TarnObjectPtr form = nullptr);
  TarnObjectPtr AddCode(const PaletteClassPtr& cls, std::string id = "CodeFile", const std::string& script = {},
                        const std::string& src = {});
  void AddLibrary(const std::string& name);
  void RemoveLibrary(const std::string& name);
  std::vector<std::string> GetLibraries() const;
  void Modify(const void* source, const std::string& action, const TarnObjectPtr& object);
  void refresh(const OptSelection& selection = std::nullopt, bool redeploy = true);
  void change_setting(const std::string& setting, const Json& value);
  void _commit(const OptSelection& selection = std::nullopt);
  void pre_commit(const Selection&, const std::string&, const Json&) {}
  bool dirty() const;
  TarnObjectPtr GetCurrent() const { return _current; }
  TarnObjectPtr GetCurrentWork() const;
  TarnObjectPtr current_object() const { return GetCurrentWork(); }
  std::optional<std::string> current_view() const;
  std::vector<TarnObjectPtr> open_objects() const;
  std::vector<TarnObjectPtr> code_objects() const;
  TarnObjectPtr GetInfo(const TarnObjectPtr& object) const;
  std::set<std::string> GetObjIds(TarnObjectPtr root = nullptr, std::set<std::string> ids = {}) const;
  std::set<std::string> GetObjEventIds(TarnObjectPtr root = nullptr, std::set<std::string> ids = {}) const;
  PaletteClassPtr ChooseFromPalette(int level) const;
  std::string get_wiki_page(const std::string& term) const;
  void open_wiki_page(const std::string& term) const;
  void ChatGPTDialog();
  // Regenerates the design folder into the current project's `_tempdir`.
  void RegenerateDesign();
  // After widgets were added, removed or pasted: each form's editor rewrites
  // its own page, so the folder is made again only when the files it must
  // hold changed (or there is none yet, or more than widgets changed).
  void RegenerateDesignAfterEdit(const Selection& changed);
  // The current project's object index (empty without one).
  std::vector<TarnObjectPtr>& Index();
  // The project explorer shows the object index again.
  void UpdateTree();

  // ---- find and replace (the request's named values: find, replace,
  // match_case, whole_word, dir, scope, quiet)
  static constexpr int DIR_UP = 0;
  static constexpr int DIR_DOWN = 1;
  static constexpr int SCOPE_CURRENT_DOC = 0;
  static constexpr int SCOPE_OPEN_DOCS = 1;
  static constexpr int SCOPE_PROJECT = 2;
  void FindReplaceDialog();
  // The next occurrence from the stored start; false when the search went
  // round to its start without finding.
  bool FindNext(const std::optional<Json>& request = std::nullopt);
  // The number replaced; nothing when the active view refused.
  std::optional<long> ReplaceAll(const Json& request);
  FindPattern FindReplaceRegex(const Json& request) const;
  void open_function_def(const std::string& name);
  // A view's FindNext noticed that the search passed its start.
  void find_passed_start();

  // ---- project lifecycle
  std::string GetNewProjectName(const std::string& folder, const std::string& base = "Project", int first = 1) const;
  TarnObjectPtr NewPage(const std::string& id = "index", Json properties = Json::object()) const;
  TarnObjectPtr NewForm(const std::string& id = "Form1", Json properties = Json::object()) const;
  void NewProject(const PaletteClassPtr& cls, const std::string& path, Json pageProperties = Json::object());
  void AddProject(const TarnObjectPtr& project);
  TarnObjectPtr OpenProject(const std::string& path);
  void save(const OptSelection& selection = std::nullopt);
  TarnObjectPtr SaveCurrent(bool sample = false);
  // Whether the open project is as its last save left it (SavedState).
  bool SavedUnchanged(const TarnObject& project, const std::string& fileName) const;
  static FileStamp Stamp(const std::string& path);
  bool CanWrite(const std::string& path, const std::string& message = {});

  // ---- IObjectController
  void PostStatusText(const std::string& text) override;
  TarnObjectPtr CurrentProject() const override { return _current; }

  // ---- helpers, public for the views and the tests
  // A stored recent path repaired on Windows: "C:folder" becomes "C:\folder".
  static std::string RepairDrivePath(std::string path, bool windows);
  // The platform's rule for one file name (no folder part).
  static bool IsValidFileName(const std::string& name);
  // The message shown for a project file name the platform refuses.
  static std::string InvalidNameText(const std::string& name);
  // Remembers the open tabs of the current project in the setting tabState.
  void StoreTabState();
  void RestoreTabState(const TarnObjectPtr& project);

  // The projects' passwords this session keeps beside the credential store.
  ProjectSecrets& secrets() { return secrets_; }
  const ProjectSecrets& secrets() const { return secrets_; }
  // How a code view's Settings command shows the preferences (on their Code
  // tab, over the given window); the application sets it.
  void SetCodePreferences(std::function<void(wxWindow* over)> show) { codePreferences_ = std::move(show); }
  const std::function<void(wxWindow* over)>& CodePreferences() const { return codePreferences_; }

 private:
  template <class F>
  void Broadcast(F&& call) {
    // A copy: a view may leave the list while it hears the broadcast.
    std::vector<ControllerProtocol*> views = _panels;
    for (ControllerProtocol* v : views) call(*v);
  }
  IWorkPanel* Work() const;
  IProjectTree* Tree() const;
  TarnObjectPtr Page();
  void ShowMessage(const std::string& text, const std::string& caption = "Kestrel", int style = 0);
  void QueueExternals(const TarnObject& object);
  // The names of the files a design folder of the current project holds.
  std::vector<std::string> DesignFiles();
  void AddToIndexAfterChildren(const TarnObjectPtr& widget, const TarnObjectPtr& container);
  void ShowWidgetPosition(const Selection& selection, bool clearOtherwise);
  void InstallHandlers();
  void InstallFindHandlers();
  std::vector<TarnObjectPtr> FindScope(int scope) const;
  Json WorkMessage(const std::string& method, MessageArgs args = {});
  TarnObjectPtr AddWidgetObject(TarnObjectPtr widget, long left, long top, bool batch, TarnObjectPtr container);

  friend class ViewRegistration;
  void Unregister(const ControllerProtocol* view);
  IDEPanel** RoleSlot(const std::string& role);

  std::shared_ptr<Settings> settings;
  Images images;
  IDEPanel* _work = nullptr;
  IDEPanel* _proj = nullptr;
  IDEPanel* _prop = nullptr;
  IDEPanel* _tool = nullptr;
  IDEPanel* _help = nullptr;
  std::vector<TarnObjectPtr> _projects;
  bool _dirty = false;
  bool _settingsFailureTold = false;  // the user hears once a session that settings could not be saved
  IndexMap _meta;
  TarnObjectPtr _current;
  std::vector<ControllerProtocol*> _panels;
  // Every registration with a role, the oldest first.
  std::vector<std::pair<std::string, IDEPanel*>> roles_;
  // Lives as long as the controller: a registration outliving it does nothing.
  std::shared_ptr<IDEController*> self_;
  std::unique_ptr<wxAcceleratorTable> _accelerators;
  Selection selection;
  std::optional<std::string> view;
  std::vector<TarnObjectPtr> clipboard;
  void* _focus = nullptr;
  std::optional<Json> find_next_message;  // the stored find request
  FindStart find_next_start;
  bool _found = true;
  IFindDialog* _find = nullptr;  // made on first use, hidden when closed
  std::function<IFindDialog*(IDEController&)> make_find_dialog;
  bool ftp_active = false;
  bool closing = false;
  Clock::time_point _last_deploy;
  Clock::time_point _last_file_added;
  bool _samegrid = false;
  std::vector<std::string> _delqueue;  // absolute paths inside the project folder
  SavedState _lastSave;
  bool _project_css_modified = false;
  // The design folder last made and the required files it was made with.
  std::string _designFolder;
  std::vector<std::string> _designFiles;
  Palette palette;
  Json metapalette = Json::object();
  std::vector<std::pair<std::string, std::string>> languages;
  std::vector<std::pair<std::string, std::string>> form_sizes;
  CompletionModel completion;  // auto_assoc, auto_objs
  std::shared_ptr<wxImageList> toolimgs;
  int TOOL_IMG_CLOSED = -1;
  int TOOL_IMG_OPEN = -1;
  std::vector<ToolCategory> tools;
  std::vector<std::pair<std::string, int>> recentFiles;
  std::map<std::string, std::string> ui_languages;
  wxFrame* frame = nullptr;  // the main window, once it exists
  ClipboardMessageDialog* _eslint = nullptr;
  DesignGenerator design_generator;
  std::function<void()> chat_dialog;
  std::function<std::string()> deploy_location;

  IHost* host_ = nullptr;
  std::unique_ptr<IHost> ownHost_;
  MessageTable handlers_;
  std::unique_ptr<GeneratorLink> genLink_;
  std::unique_ptr<Generator> generator_;
  std::unique_ptr<FormOutputCache> designReqFiles_;
  ProjectSecrets secrets_;
  std::function<void(wxWindow*)> codePreferences_;
  std::vector<TarnObjectPtr> noIndex_;  // what Index() answers without a project: empty
  wxArtProvider* art_ = nullptr;  // pushed on the toolkit's stack, owned by it
};

}  // namespace kestrel
