/*
 * Shows the state of a GaleBuilder job in a window that asks the service on a timer until the job
 * is completed or has failed. StatusRefresh reads the status, fetches the results of a finished
 * job and rebuilds an HTML page from them. Clicks on that page go to NoLinksHTMLWindow, which
 * opens wiki pages in the browser and saves other links as files. A weak reference to the newest
 * window lets the functions at the end replace, find or close it.
 */
#include "dialogs/BuildStatus.h"

#include <sys/time.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/weakref.h>

#include <chrono>
#include <filesystem>

#include "base/SafeSave.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/TempFolders.h"
#include "core/controller/AppContext.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "core/dialogs/PleaseWait.h"
#include "core/dialogs/WxHost.h"
#include "net/GaleBuilder.h"
#include "model/host/Host.h"
#include "platform/Http.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("GaleBuilderStatus"); }
wxString T(const char* text) { return wxString::FromUTF8(Translate(text)); }

// Becomes null when the window is destroyed, so a later call does not reach it through an old
// pointer.
wxWeakRef<BuildStatus>& Current() {
  static wxWeakRef<BuildStatus> current;
  return current;
}

// The same number limits connecting and stalling, not the total time; zero or less leaves the
// request's own defaults.
BuildStatus::Answer HttpFetch(const std::string& url, long timeoutSeconds) {
  HttpRequest r;
  r.url = url;
  r.decodeContent = true;
  if (timeoutSeconds > 0) {
    r.connectTimeoutSeconds = timeoutSeconds;
    r.lowSpeedSeconds = timeoutSeconds;
  }
  HttpResponse a = HttpSend(r);
  return {a.status, std::move(a.body), std::move(a.headers)};
}

std::string Now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  localtime_r(&tv.tv_sec, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  char us[16];
  // strftime has no microseconds, so they are appended. The padding matters: 1234 microseconds
  // must read .001234.
  std::snprintf(us, sizeof us, ".%06ld", static_cast<long>(tv.tv_usec));
  return std::string(buf) + us;
}

// A missing or non-string value gives an empty string, so an odd reply does not throw here.
std::string Field(const nlohmann::json& j, const char* name) {
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string DocumentsDir() {
  std::string d = wxStandardPaths::Get().GetDocumentsDir().utf8_string();
  return d;
}
}  // namespace

NoLinksHTMLWindow::NoLinksHTMLWindow(Settings& settings, BuildStatus* parent)
    : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(600, 450), wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN),
      settings_(settings),
      status_(parent) {
  SetLayoutDirection(wxLayout_LeftToRight);
}

// The base class is not called, so the link never loads inside this window. After a download
// attempt the status window closes, whether the file was saved, cancelled or failed.
void NoLinksHTMLWindow::OnLinkClicked(const wxHtmlLinkInfo& link) {
  const std::string href = link.GetHref().utf8_string();
  // An empty wiki address would begin every address.
  if (!settings_.helpWiki.empty() && href.rfind(settings_.helpWiki, 0) == 0) {
    if (status_->openBrowser) status_->openBrowser(href);
    return;
  }
  BuildStatus::Answer answer;
  try {
    // Lives only in the try block, so it is gone before a failure message appears.
    PleaseWait wait(this, T("Downloading build..."));
    answer = status_->fetch(href, 5);
  } catch (const std::exception& e) {
    ShowMessageBox(wxString::FromUTF8(Translate("Download failed: ") + e.what()), "Kestrel", wxOK, this);
    status_->Close();
    return;
  }
  if (answer.status >= 400) {
    ShowMessageBox(wxString::FromUTF8(Translate("Download failed: HTTP status ") + std::to_string(answer.status)),
                   "Kestrel", wxOK, this);
    status_->Close();
    return;
  }
  const std::string start = settings_.buildStatusDir.empty() ? DocumentsDir() : settings_.buildStatusDir;
  // StatusRefresh puts the suggested file name into the link's target attribute, and this is where
  // it is read back.
  const std::string name = get_default_file(answer.headers, link.GetTarget().utf8_string());
  if (auto chosen = status_->chooseSaveFile(start, name)) {
    const std::string path = *chosen;
    const std::string folder = fs::path(path).parent_path().string();
    settings_.buildStatusDir = folder;
    // From now on StatusRefresh finds a download folder set, so a later finished build is stored
    // there without asking.
    settings_.build_BuildDownloadPath = folder;
    try {
      SafeSave(path, answer.body);
    } catch (const SaveError& e) {
      ShowMessageBox(wxString::FromUTF8(e.what()), "Kestrel", wxOK, this);
    }
  }
  status_->Close();
}

BuildStatus::BuildStatus(wxWindow* parent, IDEController& c, int periodMs)
    : wxDialog(parent, wxID_ANY, T("GaleBuilder Build Status")), controller(c), timer(this) {
  fetch = HttpFetch;
  chooseSaveFile = [this](const std::string& folder, const std::string& name) -> std::optional<std::string> {
    wxFileDialog save(this, T("Choose a file"), wxString::FromUTF8(folder), wxString::FromUTF8(name),
                      wxFileSelectorDefaultWildcardStr, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (save.ShowModal() != wxID_OK) return std::nullopt;
    return save.GetPath().utf8_string();
  };
  html = new NoLinksHTMLWindow(*c.GetSettings(), this);
  auto* s = new wxBoxSizer(wxVERTICAL);
  s->Add(html, 1, wxTOP | wxLEFT | wxRIGHT | wxEXPAND, 20);
  auto* buttons = new wxStdDialogButtonSizer();
  auto* ok = new wxButton(this, wxID_OK);
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->Realize();
  s->Add(buttons, 0, wxALL | wxEXPAND, 15);
  SetSizerAndFit(s);
  Bind(wxEVT_CLOSE_WINDOW, &BuildStatus::on_close, this);
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    Log().Info("close status");
    // The timer ends here as well as in on_close; Skip then lets the dialog's own handling of OK
    // run.
    timer.Stop();
    e.Skip();
  });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { StatusRefresh(); });
  // Needs html to exist, and fills the window before it is shown. The timer is not running yet, so
  // a finished job is kept from starting it by the test below, not by the Stop in StatusRefresh.
  StatusRefresh();
  if (status != "Completed" && status != "Failed") timer.Start(periodMs);
}

BuildStatus::~BuildStatus() {
  timer.Stop();
  std::error_code ec;
  // The page shows the picture from this file, so it is kept until the window goes.
  if (!qrFile_.empty()) fs::remove(qrFile_, ec);
}

// Tells the user about a failure itself and returns false, so callers need no message of their
// own.
bool BuildStatus::DownloadFile(const std::string& address, const std::string& folder, const std::string& defaultName) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    ShowMessageBox(T("Download directory not found. Please correct in Preferences, under GaleBuilder."), "Kestrel",
                   wxOK, this);
    return false;
  }
  try {
    Answer a = fetch(address, 30);  // a stall limit: the window waits on the GUI thread
    if (a.status >= 400) throw std::runtime_error("HTTP status " + std::to_string(a.status));
    std::string name = get_default_file(a.headers, defaultName.empty() ? LastUrlPart(address) : defaultName);
    // These names would mean the folder itself or its parent, not a file in it.
    if (name.empty() || name == "." || name == "..") name = "galebuilder-download";
    SafeSave((fs::path(folder) / name).string(), a.body);
    return true;
  } catch (const std::exception& e) {
    ShowMessageBox(wxString::FromUTF8(Translate("Download failed: ") + e.what()), "Kestrel", wxOK, this);
    return false;
  }
}

// Runs once from the constructor and then on each timer tick, doing its requests on the GUI
// thread. A status that no branch handles leaves the table cells empty.
void BuildStatus::StatusRefresh() {
  const std::string token = GaleBuilderThread::Token();
  nlohmann::json answer;
  status = "Nothing submitted";
  if (!token.empty()) {
    try {
      HttpRequest r;
      r.url = controller.GetSettings()->galeBuilderServer + "/v1/app/";
      r.headers.emplace_back("Authorization", "Bearer " + token);
      r.connectTimeoutSeconds = 30;
      r.lowSpeedSeconds = 30;
      HttpResponse a = HttpSend(r);
      // With false the parser returns a discarded value instead of throwing. That is not an
      // object, so a reply that is not JSON becomes "Unknown".
      answer = nlohmann::json::parse(a.body, nullptr, false);
      status = answer.is_object() ? Field(answer, "status") : "Unknown";
    } catch (const HttpError&) {
      status = "Nothing submitted";
    }
  }
  if (status == "Nothing submitted" || status == "Unknown") {
    page = Translate("No job to report status of.");
    html->SetPage(wxString::FromUTF8(page));
    return;
  }
  std::string platform, statusCell, download, buildId, qrCell;
  // A missing or non-numeric timestamp counts as 0.
  const double timestamp =
      answer.contains("timestamp") && answer["timestamp"].is_number() ? answer["timestamp"].get<double>() : 0.0;
  const std::string logName = GaleBuilderLogName(timestamp);
  const nlohmann::json links = answer.contains("links") && answer["links"].is_object() ? answer["links"] : nlohmann::json::object();
  const std::string app = Field(links, "app"), log = Field(links, "log"), qrcode = Field(links, "qrcode");
  const std::string downloads = controller.GetSettings()->build_BuildDownloadPath;
  auto logLink = [&] {
    return "<br>" + GaleBuilderTime(timestamp) + "<br><a href=\"" + HtmlEscape(log) + "\" target=\"" +
           HtmlEscape(logName) + "\">Log</a>";
  };
  if (status == "Completed") {
    // Stopped before the downloads, because their message boxes run an event loop in which another
    // tick would start this method again.
    timer.Stop();
    buildId = GaleBuilderBuildId(log);
    platform = GaleBuilderPlatform(app);
    statusCell = "Completed" + logLink();
    Log().Info("Completed " + GaleBuilderTime(timestamp));
    try {
      Answer q = fetch(qrcode, 30);
      std::string path = (fs::temp_directory_path() / "kestrel-qr-XXXXXX.png").string();
      // 4 is the length of ".png", the part after the X's.
      if (MakeTempFile(path, 4)) {
        SafeSave(path, q.body);
        std::error_code ec;
        // The earlier picture is deleted only once the new one is saved. A failed fetch costs just
        // the picture, as the exception is logged and the page still gets built.
        if (!qrFile_.empty()) fs::remove(qrFile_, ec);
        qrFile_ = path;
        qrCell = "<img src=\"" + HtmlEscape(path) + "\" width=\"140\" height=\"140\">";
      }
    } catch (const std::exception& e) {
      Log().Warning(std::string("QR code not fetched: ") + e.what());
    }
    // With no download folder set the page offers a link; otherwise the output and log are fetched
    // now and the cell names the folder.
    if (downloads.empty()) {
      download = "<a href=\"" + HtmlEscape(app) + "\" target=\"" + HtmlEscape(LastUrlPart(app)) + "\">" +
                 HtmlEscape(LastUrlPart(app)) + "</a>";
    } else {
      controller.SetStatusText(Translate("Downloading..."), 0);
      DownloadFile(app, downloads);
      DownloadFile(log, downloads, logName);
      statusCell = "Downloaded" + logLink();
      download = HtmlEscape(Translate("Output and log are in ") + downloads);
      controller.SetStatusText(Translate("Ready"), 0);
    }
  } else if (status == "Failed") {
    timer.Stop();
    statusCell = "Failed" + logLink();
    buildId = GaleBuilderBuildId(log);
    // The service's message stays on the page only if no download folder is set; otherwise the
    // log's location replaces it below.
    download = HtmlEscape(CutIntoPieces(Field(answer, "message")));
    if (!downloads.empty()) {
      controller.SetStatusText(Translate("Downloading..."), 0);
      DownloadFile(log, downloads, logName);
      controller.SetStatusText(Translate("Ready"), 0);
      download = HtmlEscape(Translate("Log is in ") + downloads);
    } else {
      ShowMessageBox(T("To see log, set 'Download to:' in Preferences, under GaleBuilder."), "Kestrel", wxOK, this);
    }
  } else if (status == "Queueing" || status == "Processing") {
    // The timer keeps running in these two states, so the page is rebuilt at the next tick.
    statusCell = HtmlEscape(status);
    const std::string loader = (fs::path(TarnBuild::INSTALL_DIR()) / "tarn/images/ajax-loader.gif").string();
    download = "<img src=\"" + HtmlEscape(loader) + "\" width=\"16\" height=\"16\">";
  }
  const std::string wiki = controller.GetSettings()->helpWiki;
  // statusCell, download and qrCell already hold markup, so they go in as they are; escaping them
  // here would show their tags as text.
  page = "<html lang=\"en\"><head><meta charset=\"utf-8\"><title>GaleBuilder Build Status</title></head><body>"
         "<table width=\"100%\"><tr><td valign=\"top\"><h1 width=\"400\">GaleBuilder Build Status</h1></td>"
         "<td align=\"right\">" + qrCell + "</td></tr></table>"
         "<div>Build ID: " + HtmlEscape(buildId) + "</div>"
         "<table cellpadding=\"10\" cellspacing=\"0\" border=\"1\" width=\"100%\"><thead><tr>"
         "<th align=\"left\"><b>Platform</b></th><th align=\"left\"><b>Status</b></th>"
         "<th align=\"left\"><b>Download Link</b></th></tr></thead><tbody><tr><td>" + platform + "</td><td>" +
         statusCell + "</td><td><div>" + download + "</div></td></tr></tbody></table>"
         "<p><i>Retrieved on " + Now() + ".</i></p><p><b>More Information</b></p><ul>"
         "<li><a href=\"" + HtmlEscape(wiki + "Submitting_to_the_Google_Play_and_Amazon_Stores") +
         "\">Submitting to the Google Play and Amazon Stores</a></li>"
         "<li><a href=\"" + HtmlEscape(wiki + "Submitting_to_the_iOS_App_Store") +
         "\">Submitting to the iOS App Store</a></li></ul></body></html>";
  html->SetPage(wxString::FromUTF8(page));
}

void BuildStatus::on_close(wxCloseEvent& event) {
  Log().Info("close status");
  timer.Stop();
  // Passes the event on to the dialog's own close handling; without it the window would stay open.
  event.Skip();
}

BuildStatus* ShowBuildStatus(wxWindow* parent, IDEController& c, int periodMs) {
  // Keeps one status window at a time. A closed modeless dialog is only hidden by default, so the
  // old one is destroyed here.
  if (BuildStatus* old = Current().get()) old->Destroy();
  auto* bs = new BuildStatus(parent, c, periodMs);
  Current() = bs;
  bs->CentreOnParent();
  bs->Show();
  return bs;
}

BuildStatus* CurrentBuildStatus() { return Current().get(); }

void CloseBuildStatus() {
  if (BuildStatus* bs = Current().get()) bs->Close();
}

void OnViewGaleBuilderStatus(wxWindow* parent, IDEController& c) {
  BuildStatus* bs = Current().get();
  // A hidden window can still be the current one, so its existence alone does not mean the user
  // has it open.
  if (!bs || !bs->IsShown()) return;
  bs->Close();
  // The refresh is done by a new window, whose constructor asks the service at once.
  ShowBuildStatus(parent, c);
}

void OnGaleBuilder(wxWindow* parent, IDEController& c, wxThreadEvent& event) {
  // The upload has ended either way: the status bar no longer says "Uploading...".
  c.SetStatusText(Translate("Ready"), 0);
  // A result of 202 opens the status window; any other value shows the event's text as an error.
  if (event.GetInt() == 202) {
    ShowBuildStatus(parent, c);
    return;
  }
  ClipboardMessageDialog dialog(parent, T("Error -1 returned from GaleBuilder: ") + event.GetString(), T("Build exception"));
  dialog.CentreOnParent();
  dialog.ShowModal();
}

}  // namespace kestrel
