// The build status window: polls the build service for the latest build,
// shows the answer as a page, downloads the built app and its log.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/html/htmlwin.h>
#include <wx/timer.h>

#include "dialogs/ProductHeader.h"

class wxThreadEvent;

namespace kestrel {

class IDEController;
class Settings;
class BuildStatus;

// The page's links: the wiki's go to the browser, the others download.
class NoLinksHTMLWindow : public wxHtmlWindow {
 public:
  NoLinksHTMLWindow(Settings& settings, BuildStatus* parent);
  void OnLinkClicked(const wxHtmlLinkInfo& link) override;

 private:
  Settings& settings_;
  BuildStatus* status_;
};

class BuildStatus : public wxDialog {
 public:
  // `periodMs` is the poll period.
  BuildStatus(wxWindow* parent, IDEController& controller, int periodMs = 10000);
  ~BuildStatus() override;

  void StatusRefresh();
  // Downloads into the folder; false (after telling the user) when the
  // folder is missing or the download failed.
  bool DownloadFile(const std::string& address, const std::string& folder, const std::string& defaultName = {});
  void on_close(wxCloseEvent& event);

  IDEController& controller;
  NoLinksHTMLWindow* html = nullptr;
  wxTimer timer;
  std::string page;    // what the view shows
  std::string status;  // the last status read
  BrowserOpener openBrowser = SystemBrowser();
  // Fetches an address: status, body and headers; throws on failure below HTTP.
  struct Answer {
    long status = 0;
    std::string body;
    std::map<std::string, std::string> headers;
  };
  std::function<Answer(const std::string& url, long timeoutSeconds)> fetch;
  // The save dialog: starting folder and proposed name; the chosen path or nothing.
  std::function<std::optional<std::string>(const std::string& folder, const std::string& name)> chooseSaveFile;

 private:
  std::string qrFile_;
};

// Opens a new status window in place of the shown one (which is destroyed),
// centred on `parent`; answers it.
BuildStatus* ShowBuildStatus(wxWindow* parent, IDEController& controller, int periodMs = 10000);
// The open status window, or null.
BuildStatus* CurrentBuildStatus();
// Closes the open status window, if any.
void CloseBuildStatus();
// The View menu item: renews a status window that is shown; else nothing.
void OnViewGaleBuilderStatus(wxWindow* parent, IDEController& controller);
// A submission's result on the main window: 202 opens the status window,
// -1 shows the error.
void OnGaleBuilder(wxWindow* parent, IDEController& controller, wxThreadEvent& event);

}  // namespace kestrel
