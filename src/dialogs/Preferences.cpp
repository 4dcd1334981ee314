/*
 * Builds the six-tab preferences dialog, loads the settings and the current project into it, and
 * writes them back on OK. The page classes mostly create controls; _init_data fills these and
 * _button_ok_click reads them. The deployment page shows one of two locations, global or project,
 * in a single set of fields, so SaveScope and ChangeScope move values between the fields and the
 * two copies. OK first checks the ports, then moves the local server, and only after both succeed
 * changes settings and project. A refusal leaves the dialog open with nothing stored.
 */
#include "dialogs/Preferences.h"

#include <algorithm>
#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontenum.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/WholeNumber.h"
#include "core/controller/AppContext.h"
#include "core/config/Settings.h"
#include "core/config/SettingsSchema.h"
#include "core/controller/IDEController.h"
#include "core/controller/ProjectSecrets.h"
#include "net/LocalServer.h"
#include "platform/Http.h"

namespace fs = std::filesystem;

namespace kestrel {
namespace {

const log::Logger& Log() { return log::GetLogger("Preferences"); }

wxString W(const std::string& s) { return wxString::FromUTF8(s); }
std::string U(const wxString& s) { return s.utf8_string(); }

// Text of blanks alone gives an empty string. For " ab " the first kept index is 1 and the last is
// 2, so two characters are taken.
std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n\f\v";
  auto a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

// Changes ASCII letters only, whatever the locale. Bytes of longer UTF-8 characters pass through
// untouched, so the text stays valid.
std::string LowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Replaces "{name}" in a translated text.
std::string Fill(std::string text, const std::string& name, const std::string& value) {
  const std::string mark = "{" + name + "}";
  // The search goes on behind the inserted value, so a value that itself contains the mark is not
  // replaced again and the loop ends. This matters because typed text is filled in.
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The choice entry whose label equals `value` (ignoring case when asked);
// nothing selected when none does.
void SelectLabel(wxChoice* choice, const std::string& value, bool ignoreCase) {
  choice->SetSelection(wxNOT_FOUND);
  for (unsigned i = 0; i < choice->GetCount(); ++i) {
    const std::string label = U(choice->GetString(i));
    if (ignoreCase ? LowerCase(label) == LowerCase(value) : label == value) {
      choice->SetSelection(static_cast<int>(i));
      return;
    }
  }
}

// An empty result lets callers tell "nothing selected" from a label; SaveScope and the OK handler
// then keep the value they had.
std::optional<std::string> SelectedLabel(const wxChoice* choice) {
  const int at = choice->GetSelection();
  if (at == wxNOT_FOUND) return std::nullopt;
  return U(choice->GetString(at));
}

wxChoice* NumberChoice(wxWindow* parent, int first, int last) {
  wxArrayString labels;
  // Both ends are included: 2 to 8 gives seven entries. The OK handler turns these labels back
  // into numbers.
  for (int n = first; n <= last; ++n) labels.Add(W(std::to_string(n)));
  return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels);
}

// A text box with "Browse..." after it; a file chooser or a folder chooser
// that opens at the box's value and puts the choice into the box.
PathField MakePathField(wxWindow* parent, wxSizer* into, bool folder) {
  PathField f;
  f.text = new wxTextCtrl(parent, wxID_ANY);
  f.button = new wxButton(parent, wxID_ANY, _("Browse..."));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(f.text, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(f.button, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
  into->Add(row, 1, wxEXPAND);
  wxTextCtrl* text = f.text;
  // The text pointer is captured by value because f is a local that is gone when the button is
  // clicked. choosePath is looked up at the click, so it may be set after the pages are built, as
  // the constructor does.
  f.button->Bind(wxEVT_BUTTON, [parent, text, folder](wxCommandEvent&) {
    auto* prefs = dynamic_cast<Preferences*>(wxGetTopLevelParent(parent));
    if (!prefs || !prefs->choosePath) return;
    if (auto chosen = prefs->choosePath(folder, U(text->GetValue()))) text->SetValue(W(*chosen));
  });
  return f;
}

// A two-column grid whose second column grows, 5 pixels around each cell.
wxFlexGridSizer* Grid() {
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(1);
  return grid;
}

void AddLabel(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label) {
  grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
}

void AddField(wxFlexGridSizer* grid, wxWindow* field) { grid->Add(field, 1, wxALL | wxEXPAND, 5); }

void AddPathField(wxWindow* parent, wxFlexGridSizer* grid, PathField& field, bool folder) {
  auto* cell = new wxBoxSizer(wxHORIZONTAL);
  field = MakePathField(parent, cell, folder);
  grid->Add(cell, 1, wxALL | wxEXPAND, 5);
}

void Finish(wxPanel* panel, wxSizer* content) {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(content, 1, wxEXPAND | wxALL, 20);
  panel->SetSizer(outer);
}

// The record template of deploy_servers in the newest settings schema.
SettingsRecord ServerRecordTemplate() {
  SettingsRecord record;
  try {
    const auto schema = nlohmann::ordered_json::parse(SettingsSchemaText());
    const auto& fields = schema.back().at("deploy").at("items").at("servers").at("template");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      // A field without a default becomes an empty string, and a default that is no string is kept
      // as its JSON text: 21 becomes "21".
      const auto d = it.value().value("defaultVal", nlohmann::ordered_json(""));
      record[it.key()] = d.is_string() ? d.get<std::string>() : d.dump();
    }
  } catch (const std::exception& e) {
    // Bad JSON or a missing key throws and ends up here. The record then holds the fields read so
    // far, possibly none, and the dialog still opens.
    Log().Warning(std::string("No deploy server template in the settings schema: ") + e.what());
  }
  return record;
}

// No project and a null property both read as empty text. Other values that are not strings come
// as JSON text, so a port stored as the number 22 shows as "22".
std::string ProjectText(const TarnObject* project, const char* name) {
  if (!project) return {};
  const Json v = project->GetProperty(name);
  if (v.is_null()) return {};
  return v.is_string() ? v.get<std::string>() : v.dump();
}

// Decides which location is shown first. Without a project, or with a property that is no flag,
// number or string, the answer is true, meaning global. The number 0 and an empty string count as
// false.
bool ProjectFlag(const TarnObject* project, const char* name) {
  if (!project) return true;
  const Json v = project->GetProperty(name);
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get<std::string>().empty();
  return true;
}

}  // namespace

// ---- NumbersOnly

NumbersOnly::NumbersOnly() { Bind(wxEVT_CHAR, &NumbersOnly::OnChar, this); }

// Empty text fails here, since AllDigits wants at least one digit, although both port checks
// further down accept an empty field.
bool NumbersOnly::Validate(wxWindow*) {
  auto* text = wxDynamicCast(GetWindow(), wxTextCtrl);
  return text && AllDigits(U(text->GetValue()));
}

void NumbersOnly::OnChar(wxKeyEvent& event) {
  // A key without a character (arrows, Home, function keys) is navigation.
  const int code = event.GetUnicodeKey() == WXK_NONE ? event.GetKeyCode() : static_cast<int>(event.GetUnicodeKey());
  // Codes below the space are control keys such as Backspace, Enter and the Ctrl shortcuts, and
  // must get through for editing to work. Pasted text does not come through here key by key, so
  // PortsAccepted looks at the whole value again.
  if (event.GetUnicodeKey() == WXK_NONE || code < WXK_SPACE || code == WXK_DELETE || (code >= '0' && code <= '9')) {
    event.Skip();
    return;
  }
  // Without Skip the key goes no further, so the character never reaches the field.
  if (!IsSilent()) wxBell();
}

// ---- Deploy

DeployPrefs::DeployPrefs(Settings&, wxWindow* parent) : wxPanel(parent) {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Deployment Location"));
  wxWindow* inBox = box->GetStaticBox();
  box->Add(new wxStaticText(inBox, wxID_ANY, _("Deploy the current project to the:")), 0, wxALL, 5);
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  // wxRB_GROUP starts a group that the radio button created next joins. Creating them in another
  // order would break the exclusion between the two.
  globalButton = new wxRadioButton(inBox, wxID_ANY, _("Global Location"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  projectButton = new wxRadioButton(inBox, wxID_ANY, _("Project Location"));
  radios->Add(globalButton, 0, wxALL, 5);
  radios->Add(projectButton, 0, wxALL, 5);
  box->Add(radios);
  box->Add(new wxStaticLine(inBox), 0, wxEXPAND | wxALL, 5);

  auto* grid = Grid();
  AddLabel(inBox, grid, _("Protocol"));
  wxArrayString protocols;
  protocols.Add("FTP");
  protocols.Add("SFTP");
  protocol = new wxChoice(inBox, wxID_ANY, wxDefaultPosition, wxDefaultSize, protocols);
  grid->Add(protocol, 0, wxALL, 5);
  AddLabel(inBox, grid, _("Server"));
  server = new wxTextCtrl(inBox, wxID_ANY);
  server->SetMinSize(wxSize(server->GetBestSize().x * 3, -1));
  AddField(grid, server);
  AddLabel(inBox, grid, _("Port"));
  port = new wxTextCtrl(inBox, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, NumbersOnly());
  AddField(grid, port);
  AddLabel(inBox, grid, _("Path"));
  path = new wxTextCtrl(inBox, wxID_ANY);
  AddField(grid, path);
  AddLabel(inBox, grid, _("Username"));
  userName = new wxTextCtrl(inBox, wxID_ANY);
  AddField(grid, userName);
  AddLabel(inBox, grid, _("Password"));
  password = new wxTextCtrl(inBox, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  AddField(grid, password);
  AddLabel(inBox, grid, _("SFTP Key"));
  AddPathField(inBox, grid, key, false);
  AddLabel(inBox, grid, _("Local Path"));
  AddPathField(inBox, grid, localPath, true);
  box->Add(grid, 1, wxEXPAND);

  auto* content = new wxBoxSizer(wxVERTICAL);
  content->Add(box, 1, wxEXPAND);
  saveOnDeploy = new wxCheckBox(this, wxID_ANY, _("Save on deploy?"));
  content->Add(saveOnDeploy, 0, wxTOP, 10);
  Finish(this, content);

  // These events come from the user only: SetValue in ChangeScope raises none, so switching does
  // not call itself again.
  globalButton->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnScopeChange(globalButton); });
  projectButton->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnScopeChange(projectButton); });
  protocol->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnProtocolChoice(); });
}

void DeployPrefs::OnScopeChange(wxRadioButton* button) {
  const bool toGlobal = button == globalButton;
  // Choosing the location already on show must not reload the fields.
  if (toGlobal == deploy_global) return;
  // Has to run before deploy_global changes, because it writes to the copy on show. Afterwards the
  // values typed for one location would land in the other.
  SaveScope();
  deploy_global = toGlobal;
  ChangeScope(button);
}

// Fills the fields from the chosen copy without saving what they held. That suits the first fill
// in _init_data; once the user has typed, the switch has to go through OnScopeChange.
void DeployPrefs::ChangeScope(wxRadioButton* button) {
  deploy_global = button == globalButton;
  button->SetValue(true);
  const Location& shown = Shown();
  // Case is ignored because SaveScope keeps the protocol in lower case: "sftp" finds the entry
  // "SFTP". An unknown protocol leaves the choice empty.
  SelectLabel(protocol, shown.protocol, true);
  port->ChangeValue(W(shown.port));
  server->ChangeValue(W(shown.server));
  path->ChangeValue(W(shown.path));
  userName->ChangeValue(W(shown.userName));
  password->ChangeValue(W(shown.password));
  key.text->ChangeValue(W(shown.key));
  localPath.text->ChangeValue(W(shown.localPath));
}

void DeployPrefs::SaveScope() {
  Location& shown = Shown();
  // With no protocol selected the copy keeps the one it had, so an unknown stored value survives
  // OK.
  if (auto name = SelectedLabel(protocol)) shown.protocol = LowerCase(*name);
  shown.port = U(port->GetValue());
  shown.server = U(server->GetValue());
  shown.path = U(path->GetValue());
  shown.userName = U(userName->GetValue());
  shown.password = U(password->GetValue());
  shown.key = U(key.text->GetValue());
  shown.localPath = U(localPath.text->GetValue());
}

// Picking a protocol replaces the port, even one typed by hand. Loading a location does not come
// here, as setting a selection from code raises no choice event, so stored ports are kept.
void DeployPrefs::OnProtocolChoice() {
  const auto name = SelectedLabel(protocol);
  if (name == "SFTP")
    port->ChangeValue("22");
  else if (name == "FTP")
    port->ChangeValue("21");
}

// ---- Language

LanguagePrefs::LanguagePrefs(Settings&, wxWindow* parent) : wxPanel(parent) {
  auto* content = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, _("Language")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  language = new wxChoice(this, wxID_ANY);
  row->Add(language, 1, wxALIGN_CENTER_VERTICAL);
  content->Add(row, 0, wxEXPAND);
  content->Add(new wxStaticText(this, wxID_ANY, _("Please restart Kestrel to use the new language.")), 0, wxTOP, 10);
  Finish(this, content);
}

// codes_ runs parallel to the entries, with the empty code for the system default at index 0. With
// "de" and "fr" available, codes_ is "", "de", "fr", and a selected "fr" picks entry 2. A code
// that is not in the map leaves entry 0 selected, and OK then stores the empty code.
void LanguagePrefs::Fill(const std::map<std::string, std::string>& languages, const std::string& selected) {
  language->Clear();
  codes_.clear();
  language->Append("System Default");
  codes_.push_back("");
  for (const auto& [code, name] : languages) {  // a map: in order of the code
    language->Append(W(name));
    codes_.push_back(code);
  }
  language->SetSelection(0);
  for (size_t i = 1; i < codes_.size(); ++i)
    if (codes_[i] == selected) language->SetSelection(static_cast<int>(i));
}

std::string LanguagePrefs::SelectedCode() const {
  const int at = language->GetSelection();
  // Indexing is valid because Fill adds one code for each entry; anything else that changes the
  // choice has to change codes_ as well.
  return at == wxNOT_FOUND ? std::string() : codes_[static_cast<size_t>(at)];
}

// ---- Code

CodePrefs::CodePrefs(Settings&, wxWindow* parent) : wxPanel(parent) {
  std::vector<std::string> faces;
  // The second argument limits the list to fixed-width fonts.
  for (const wxString& face : wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, true)) faces.push_back(U(face));
  std::sort(faces.begin(), faces.end());  // UTF-8 bytes sort as character codes
  // std::unique drops only neighbouring duplicates, so it depends on the sort before it.
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  wxArrayString labels;
  for (const auto& f : faces) labels.Add(W(f));

  auto* grid = new wxFlexGridSizer(2, 5, 10);
  grid->Add(new wxStaticText(this, wxID_ANY, _("Font")), 0, wxALIGN_CENTER_VERTICAL);
  font = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels);
  grid->Add(font);
  grid->Add(new wxStaticText(this, wxID_ANY, _("Size")), 0, wxALIGN_CENTER_VERTICAL);
  // A stored size outside 8 to 63 matches no label; the choice stays empty and OK leaves that
  // setting alone.
  size = NumberChoice(this, 8, 63);
  grid->Add(size);
  grid->Add(new wxStaticText(this, wxID_ANY, _("Indent")), 0, wxALIGN_CENTER_VERTICAL);
  indent = NumberChoice(this, 2, 8);
  grid->Add(indent);

  auto* content = new wxBoxSizer(wxVERTICAL);
  content->Add(grid);
  reverse = new wxCheckBox(this, wxID_ANY, _("Reverse Colors?"));
  content->Add(reverse, 0, wxTOP, 10);
  content->AddStretchSpacer();
  defaults = new wxButton(this, wxID_ANY, _("Default Settings"));
  content->Add(defaults);
  Finish(this, content);
  defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnDefault(); });
}

// Changes the controls only; the settings follow at OK. Where Courier New is not among the listed
// fonts, the font choice ends up empty and the font setting is kept.
void CodePrefs::OnBtnDefault() {
  SelectLabel(indent, "2", false);
  SelectLabel(size, "11", false);
  reverse->SetValue(false);
  SelectLabel(font, "Courier New", true);
}

// ---- GaleBuilder

GaleBuilderPrefs::GaleBuilderPrefs(Settings&, wxWindow* parent) : wxPanel(parent) {
  // Not translated: the box names the product's own record.
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Build Information");
  wxWindow* inBox = box->GetStaticBox();
  auto* grid = Grid();
  auto* credentialsLabel = new wxStaticText(inBox, wxID_ANY, _("API Credentials"));
  auto* downloadLabel = new wxStaticText(inBox, wxID_ANY, _("Download To"));
  wxSize label = credentialsLabel->GetBestSize();
  // IncTo takes the larger value of each dimension: 90 x 16 and 100 x 16 give 100 x 16 for both
  // labels.
  label.IncTo(downloadLabel->GetBestSize());
  credentialsLabel->SetMinSize(label);
  downloadLabel->SetMinSize(label);
  grid->Add(credentialsLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  credentials = new wxTextCtrl(inBox, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  AddField(grid, credentials);
  grid->Add(downloadLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  AddPathField(inBox, grid, downloadTo, true);
  box->Add(grid, 1, wxEXPAND);
  auto* content = new wxBoxSizer(wxVERTICAL);
  content->Add(box, 0, wxEXPAND);
  Finish(this, content);
}

// ---- GaleServer

GaleServerPrefs::GaleServerPrefs(Settings& settings, wxWindow* parent) : wxPanel(parent), settings_(settings) {
  auto* login = new wxStaticBoxSizer(wxVERTICAL, this, _("Login to GaleServer"));
  wxWindow* loginBox = login->GetStaticBox();
  auto* grid = Grid();
  AddLabel(loginBox, grid, _("Email"));
  email = new wxTextCtrl(loginBox, wxID_ANY);
  AddField(grid, email);
  AddLabel(loginBox, grid, _("Password"));
  password = new wxTextCtrl(loginBox, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  AddField(grid, password);
  // The empty cell fills the label column, so that the button lands under the fields in the second
  // one.
  grid->AddSpacer(0);
  forgot = new wxButton(loginBox, wxID_ANY, _("Get my password"));
  grid->Add(forgot, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 20);
  login->Add(grid, 0, wxEXPAND);

  auto* join = new wxStaticBoxSizer(wxVERTICAL, this, _("Sign up for GaleServer"));
  wxWindow* joinBox = join->GetStaticBox();
  auto* pitch = new wxStaticText(
      joinBox, wxID_ANY,
      _("Signing up for a GaleServer account gives you access to useful and powerful features:\n\n\t- Your apps "
        "are not removed after an hour\n\t- You can change the link for your app\n\t- You get powerful email and "
        "storage capabilities\n\nBest of all, signing up is free and just takes a few seconds!"));
  // Without wrapping, the longest line of the text would set the width of the page and so of the
  // whole dialog.
  pitch->Wrap(400);
  join->Add(pitch, 0, wxALL, 5);
  signup = new wxButton(joinBox, wxID_ANY, _("Sign up for GaleServer"));
  join->Add(signup, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 20);
  auto* after = new wxStaticText(
      joinBox, wxID_ANY,
      _("After you've signed up, wait for the confirmation email to arrive and follow the directions to confirm "
        "your account. Once you've confirmed your account, you can login above."));
  after->Wrap(400);
  join->Add(after, 0, wxALL, 5);

  auto* content = new wxBoxSizer(wxVERTICAL);
  content->Add(login, 0, wxEXPAND);
  content->Add(join, 0, wxEXPAND | wxTOP, 10);
  Finish(this, content);
  forgot->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnForgot(); });
  signup->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnSignup(); });
}

// An empty result means there is no server to send the user to. Both button handlers then do
// nothing, and _init_data disables the buttons.
std::string GaleServerPrefs::Dashboard() const {
  // The release build's address unless the settings name another.
  return settings_.galeServer.empty() ? std::string(TarnBuild::GALE_PRODUCTION_SERVER) : settings_.galeServer;
}

void GaleServerPrefs::OnBtnForgot() {
  const std::string base = Dashboard();
  if (base.empty()) return;
  // Takes the e-mail as it is typed now, not the stored one. It is encoded so that characters such
  // as "&" or "#" do not end the parameter early.
  openBrowser(base + "/#/forgot?email=" + UrlEncode(U(email->GetValue())));
}

void GaleServerPrefs::OnBtnSignup() {
  const std::string base = Dashboard();
  if (base.empty()) return;
  openBrowser(base + "/#/signup");
}

// ---- Advanced

AdvancedPrefs::AdvancedPrefs(Settings&, wxWindow* parent) : wxPanel(parent) {
  auto* grid = Grid();
  auto* portLabel = new wxStaticText(this, wxID_ANY, _("Static port number (0 for dynamic)"));
  portLabel->Wrap(125);
  grid->Add(portLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  staticPort = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, NumbersOnly());
  AddField(grid, staticPort);
  AddLabel(this, grid, _("Toolbox Path"));
  AddPathField(this, grid, toolbox, true);
  // Keeps the label column empty, which puts the check box in line with the fields.
  grid->AddSpacer(0);
  deployOnSave = new wxCheckBox(this, wxID_ANY, _("Deploy on save?"));
  grid->Add(deployOnSave, 0, wxALL, 5);
  Finish(this, grid);
}

// ---- the dialog

Preferences::Preferences(wxWindow* parent, IDEController& controller, bool codeTab)
    : wxDialog(parent, wxID_ANY, _("Preferences"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      localServer(App().local_server),
      controller_(controller),
      settings_(*controller.GetSettings()),
      project_(controller.GetCurrent()) {
  notebook = new wxNotebook(this, wxID_ANY);
  deploy = new DeployPrefs(settings_, notebook);
  language = new LanguagePrefs(settings_, notebook);
  code = new CodePrefs(settings_, notebook);
  galeBuilder = new GaleBuilderPrefs(settings_, notebook);
  galeServer = new GaleServerPrefs(settings_, notebook);
  advanced = new AdvancedPrefs(settings_, notebook);
  // The order of these calls fixes the page indexes, which the TAB_ constants passed to
  // SetSelection have to match. A page added in between shifts those behind it.
  notebook->AddPage(deploy, _("Deploy"));
  notebook->AddPage(language, _("Language"));
  notebook->AddPage(code, _("Code"));
  notebook->AddPage(galeBuilder, _("GaleBuilder"));
  notebook->AddPage(galeServer, _("GaleServer"));
  notebook->AddPage(advanced, _("Advanced"));
  notebook->SetSelection(codeTab ? TAB_CODE : TAB_DEPLOY);
  // The notebook's best size leaves the tab row out: all six tabs stay in view.
  int tabs = 0;
  for (size_t i = 0; i < notebook->GetPageCount(); ++i)
    tabs += notebook->GetTextExtent(notebook->GetPageText(i)).x + 36;
  // The wider of the page contents and the tab row wins. Titles 40 and 60 wide would count as 76 +
  // 96 = 172.
  notebook->SetMinSize(wxSize(std::max(notebook->GetBestSize().x, tabs), -1));

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(notebook, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 15);
  SetSizerAndFit(sizer);

  _init_data();
  // An empty result means the chooser was cancelled, and the text box then keeps its value. The
  // path buttons of all pages call this member, so replacing it changes them together.
  choosePath = [this](bool folder, const std::string& current) -> std::optional<std::string> {
    if (folder) {
      wxDirDialog chooser(this, _("Choose a folder"), W(current), wxDD_DEFAULT_STYLE);
      if (chooser.ShowModal() != wxID_OK) return std::nullopt;
      return U(chooser.GetPath());
    }
    // The chooser takes folder and name apart: "/home/a/key.pem" opens in "/home/a" with "key.pem"
    // filled in. Empty text gives two empty parts.
    const fs::path at(current);
    wxFileDialog chooser(this, _("Choose a file"), W(at.parent_path().string()), W(at.filename().string()),
                         wxFileSelectorDefaultWildcardStr, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK) return std::nullopt;
    return U(chooser.GetPath());
  };
  // The event is not skipped, so wxDialog's own OK handling, which would validate the controls and
  // close the dialog, does not run. The handler checks and closes by itself, and when it returns
  // false the dialog just stays open.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { _button_ok_click(); }, wxID_OK);
}

void Preferences::_init_data() {
  Settings& s = settings_;
  const TarnObject* project = project_.get();

  // 1. Both copies of the deployment location.
  const SettingsRecord entry = s.deploy_servers.empty() ? ServerRecordTemplate() : s.deploy_servers.front();
  // A field the record lacks reads as empty text, so an older or incomplete record still loads.
  auto field = [&entry](const char* name) {
    auto it = entry.find(name);
    return it == entry.end() ? std::string() : it->second;
  };
  // The values are matched to the members of Location by position, here and for the project below.
  // Reordering either side would silently mix up the fields.
  deploy->global = {field("protocol"), field("port"),     field("server"), field("path"),
                    field("userName"), field("password"), field("key"),    field("localPath")};
  deploy->project = {
      ProjectText(project, "deploy_protocol"), ProjectText(project, "deploy_port"),
      ProjectText(project, "deploy_server"),   ProjectText(project, "deploy_path"),
      ProjectText(project, "deploy_userName"), project ? controller_.secrets().DeployPassword(*project) : "",
      ProjectText(project, "deploy_key"),      ProjectText(project, "deploy_localPath")};
  // Kept unchanged while the dialog is open, so that PortsAccepted can tell a port edited here
  // from one that was stored before.
  loadedGlobal_ = deploy->global;
  loadedProject_ = deploy->project;
  // Comes after both copies are set, since it fills the fields from one of them.
  deploy->ChangeScope(ProjectFlag(project, "deploy_global") ? deploy->globalButton : deploy->projectButton);
  deploy->saveOnDeploy->SetValue(s.saveOnDeploy);

  // 2. Language.
  language->Fill(controller_.GetUiLanguages(), s.language);

  // 3. Code.
  code->reverse->SetValue(s.ide_codeReverse);
  SelectLabel(code->font, s.ide_codeFont, true);
  SelectLabel(code->size, std::to_string(s.ide_codeFontSize), false);
  SelectLabel(code->indent, std::to_string(s.ide_codeIndent), false);

  // 4. Advanced.
  loadedStaticPort_ = std::to_string(s.staticPort);
  advanced->staticPort->ChangeValue(W(loadedStaticPort_));
  // With no stored toolbox the default folder is shown, and OK stores whatever the box holds, so
  // the default becomes an explicit setting from then on.
  advanced->toolbox.text->ChangeValue(
      W(s.userToolbox.empty() ? (fs::path(App().DOCUMENTS_DIR) / "Kestrel Toolbox").string() : s.userToolbox));
  advanced->deployOnSave->SetValue(s.deployOnSave);

  // 5. GaleBuilder.
  galeBuilder->credentials->ChangeValue(W(s.build_GaleBuilderCertificate));
  galeBuilder->downloadTo.text->ChangeValue(W(s.build_BuildDownloadPath));

  // 6. GaleServer: the buttons follow the stored e-mail, not what is typed.
  galeServer->email->ChangeValue(W(s.gale_email));
  galeServer->password->ChangeValue(W(s.gale_password));
  // At most one of the two buttons is enabled: the password one with a stored e-mail, the sign-up
  // one without. With no server address both are off.
  const bool hosting = !galeServer->Dashboard().empty();
  galeServer->forgot->Enable(hosting && !s.gale_email.empty());
  galeServer->signup->Enable(hosting && s.gale_email.empty());
}

// Empty text counts as 0, the dynamic port. Text beyond five characters is refused before parsing:
// "8080" gives 8080, while "70000" and "008080" give nothing.
std::optional<int> StaticPortNumber(const std::string& text) {
  if (text.empty()) return 0;
  const auto n = text.size() > 5 ? std::nullopt : ParseWholeNumber(text);
  if (!n || *n > 65535) return std::nullopt;
  return static_cast<int>(*n);
}

// Unlike the static port, 0 is refused here, and empty means that no port is set: "" and "22"
// pass, "0" and "65536" do not.
bool IsDeployPort(const std::string& text) {
  if (text.empty()) return true;
  const auto n = text.size() > 5 ? std::nullopt : ParseWholeNumber(text);
  return n && *n >= 1 && *n <= 65535;
}

void Preferences::Tell(const std::string& text) {
  // Without a host the message is dropped, so callers must not rely on the user having seen it.
  if (IHost* host = controller_.Host()) host->MessageBox(text, Translate("Preferences"), MB_OK | MB_ICON_ERROR);
}

// Only what was typed here is checked: a value stored earlier that is out of
// range does not keep the user from changing anything else.
bool Preferences::PortsAccepted() {
  const std::string staticText = U(advanced->staticPort->GetValue());
  if (staticText != loadedStaticPort_ && !StaticPortNumber(staticText)) {
    // The page is brought to the front first, because a control on a hidden page cannot usefully
    // take the focus.
    notebook->SetSelection(TAB_ADVANCED);
    advanced->staticPort->SetFocus();
    Tell(Fill(Translate("The static port must be a number from 0 to 65535, not \"{port}\"."), "port", staticText));
    return false;
  }
  // The port on show is read from its field, because SaveScope has not run yet. The other location
  // was saved when the user switched away, so its copy is current. Typing 99999 under global,
  // switching to project and pressing OK is therefore still caught, through the copy.
  const std::string shown = U(deploy->port->GetValue());
  const DeployPrefs::Location& other = deploy->deploy_global ? deploy->project : deploy->global;
  const DeployPrefs::Location& otherLoaded = deploy->deploy_global ? loadedProject_ : loadedGlobal_;
  const std::string& shownLoaded = deploy->deploy_global ? loadedGlobal_.port : loadedProject_.port;
  std::optional<std::string> refused;
  if (shown != shownLoaded && !IsDeployPort(shown))
    refused = shown;
  else if (other.port != otherLoaded.port && !IsDeployPort(other.port))
    refused = other.port;
  if (refused) {
    notebook->SetSelection(TAB_DEPLOY);
    deploy->port->SetFocus();
    Tell(Fill(Translate("The deploy port must be a number from 1 to 65535, or empty, not \"{port}\"."), "port",
              *refused));
    return false;
  }
  return true;
}

// Stops the server and starts it on `port`; on failure the old port is
// restarted, then any free port, and the user hears what happened.
bool Preferences::RestartLocalServer(int port) {
  wxBusyCursor busy;
  // Speaks up only when a particular port was asked for and another one was served. A wanted 0
  // accepts any port without a message.
  auto told = [this](int wanted, int served) {
    if (wanted != 0 && served != wanted)
      Tell(Fill(Fill(Translate("Port {port} was taken: the local server now serves on port {served}."), "port",
                     std::to_string(wanted)),
                "served", std::to_string(served)));
  };
  localServer->stop();
  try {
    // The first member of the result is the port really served. Getting another port than the one
    // asked for still counts as success, so the caller stores the requested number.
    told(port, localServer->start(port).first);
    return true;
  } catch (const std::exception& e) {
    const std::string text = Fill(
        Fill(Translate("Could not start the local server on port {port}. {exception}."), "port", std::to_string(port)),
        "exception", e.what());
    Log().Log(log::Level::Info, text, e.what());
    Tell(text);
  }
  // The stored port again, then any free one; the server is left stopped
  // (not running) when neither can be had.
  const int old = settings_.staticPort;
  std::vector<int> fallbacks{old};
  // An old port of 8080 gives the tries 8080 and 0; an old port of 0 gives just the one, as a
  // second try would be the same.
  if (old != 0) fallbacks.push_back(0);
  std::string error;
  for (int again : fallbacks) {
    try {
      told(old, localServer->start(again).first);
      // False even though the server runs again: the requested port was not had, so the caller
      // must keep the old setting and leave the dialog open.
      return false;
    } catch (const std::exception& e) {
      error = e.what();
      Log().Log(log::Level::Info, Fmt("The local server did not start again on port {}", again), error);
    }
  }
  // Reached only after each fallback has thrown; the text carries the error of the last one.
  Tell(Fill(Translate("The local server could not be started again. {exception}. Runs in the desktop browser need "
                      "a restart of Kestrel."),
            "exception", error));
  return false;
}

// Works from the two copies, not from the fields, so SaveScope has to run first. The global record
// is updated with or without a project.
void Preferences::ApplyDeploy() {
  const DeployPrefs::Location& p = deploy->project;
  if (project_) {
    const Selection selection{project_};
    // The password goes to the credential store; the project keeps none.
    if (p.password != controller_.secrets().DeployPassword(*project_))
      controller_.secrets().SetDeployPassword(*project_, p.password);
    // The deploy_password entry hands back the value the project already has, so a password typed
    // for the project reaches the credential store alone.
    const std::pair<const char*, Json> calls[] = {
        {"deploy_global", deploy->deploy_global},
        {"deploy_port", p.port},
        {"deploy_protocol", p.protocol},
        {"deploy_server", p.server},
        {"deploy_path", p.path},
        {"deploy_userName", p.userName},
        {"deploy_password", project_->GetText("deploy_password")},
        {"deploy_key", p.key},
        {"deploy_localPath", p.localPath},
    };
    for (const auto& [name, value] : calls) controller_.set_property(selection, name, value);
  }
  // Makes sure there is a first record, since front() on an empty list is undefined.
  if (settings_.deploy_servers.empty()) settings_.deploy_servers.push_back(ServerRecordTemplate());
  // Only the first server is edited. Later records, and keys of this one that are not assigned
  // below, stay as they are.
  SettingsRecord& entry = settings_.deploy_servers.front();
  const DeployPrefs::Location& g = deploy->global;
  entry["port"] = g.port;
  entry["protocol"] = g.protocol;
  entry["server"] = g.server;
  entry["path"] = g.path;
  entry["userName"] = g.userName;
  entry["password"] = g.password;
  entry["key"] = g.key;
  entry["localPath"] = g.localPath;
}

// The steps that can refuse come first: the port check and the server restart both return before a
// setting is written. Keep anything else that can fail ahead of those writes.
bool Preferences::_button_ok_click() {
  if (!PortsAccepted()) return false;
  Settings& s = settings_;

  // 1. The static server moves only when the port changed.
  const int port = StaticPortNumber(U(advanced->staticPort->GetValue())).value_or(s.staticPort);
  // An out-of-range port stored earlier passes the check when left alone but gives no number, so
  // the stored value stands in for it. A stored 70000 thus compares equal to itself and causes no
  // restart.
  if (port != s.staticPort) {
    // Without a local server there is nothing to move, and the new number is simply stored.
    if (localServer && !RestartLocalServer(port)) return false;
    s.staticPort = port;
  }

  // 2.-4. The deployment location.
  deploy->SaveScope();
  // SaveScope has just put the fields on show into their copy; without that, edits made since the
  // last switch of location would be lost.
  ApplyDeploy();

  // 5. Interface language, at the next start.
  s.language = language->SelectedCode();

  // 6. Code settings; a choice with nothing selected keeps its setting.
  if (auto face = SelectedLabel(code->font)) s.ide_codeFont = *face;
  // std::stoi cannot fail on these labels, which NumberChoice made from numbers. The code settings
  // are stored before the restyle message goes out, so the new values are in place when it
  // arrives.
  if (auto n = SelectedLabel(code->size)) s.ide_codeFontSize = std::stoi(*n);
  s.ide_codeReverse = code->reverse->GetValue();
  if (auto n = SelectedLabel(code->indent)) s.ide_codeIndent = std::stoi(*n);

  // 7. The open code views take them.
  controller_.Message(this, IDECMessages::MSG_RESTYLE);

  // 8.
  s.build_GaleBuilderCertificate = U(galeBuilder->credentials->GetValue());
  s.build_BuildDownloadPath = U(galeBuilder->downloadTo.text->GetValue());
  s.userToolbox = U(advanced->toolbox.text->GetValue());
  s.deployOnSave = advanced->deployOnSave->GetValue();
  s.saveOnDeploy = deploy->saveOnDeploy->GetValue();

  // 9.
  s.gale_email = Trim(U(galeServer->email->GetValue()));
  // Stored exactly as typed, unlike the e-mail above, because blanks at either end may belong to a
  // password.
  s.gale_password = U(galeServer->password->GetValue());

  // EndModal may be called only during a modal run; otherwise the return code is set by hand and
  // the window hidden.
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
  }
  return true;
}

// True only when OK was accepted. Settings are written nowhere but in the OK handler, so after a
// cancel they are as they were.
bool RunPreferences(wxWindow* parent, IDEController& controller, bool code) {
  Preferences dialog(parent, controller, code);
  dialog.CentreOnParent();
  return dialog.ShowModal() == wxID_OK;
}

}  // namespace kestrel
