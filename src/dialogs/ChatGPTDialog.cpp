/*
 * Holds one chat conversation in a window. The constructor builds the controls, starts the
 * conversation in the language of the object on show and gives it that object's script as context.
 * OnAsk sends the typed text, has the Markdown answer turned into HTML and adds both to the
 * transcript. The page is made from the transcript alone: Append extends it and sets the whole
 * page anew. ShowChatGPTDialog raises the window on show or puts a new one, with a new
 * conversation, in its place.
 */
#include "dialogs/ChatGPTDialog.h"

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "core/controller/AppContext.h"
#include "core/config/EmptySetting.h"
#include "core/config/Settings.h"
#include "core/controller/BusyCursor.h"
#include "core/controller/IDEController.h"
#include "net/Text.h"
#include "model/object/TarnObject.h"

namespace kestrel {

namespace {
// The current object's own language property wins, even when it is empty; only without that
// property is the project's first child asked. "BASIC" becomes "VBScript", and an empty result
// becomes "JavaScript".
std::string ChatLanguage(IDEController& controller) {
  std::string language;
  TarnObjectPtr current = controller.current_object();
  if (current && current->HasProperty("language")) {
    language = current->GetText("language");
  } else if (TarnObjectPtr project = controller.GetCurrent(); project && !project->Children().empty()) {
    language = project->Children().front()->GetText("language");
  }
  if (language == "BASIC") return "VBScript";
  return language.empty() ? "JavaScript" : language;
}
}  // namespace

const ChatService& RunChatService() {
  // A static local: the settings are read at the first call only, and the reference stays valid
  // for the dialogs that keep it.
  static const ChatService service = [] {
    ChatService s;
    if (App().settings) {
      s.baseUrl = App().settings->chatServer;
      s.apiKey = App().settings->build_OpenAIApiKey;
    }
    return s;
  }();
  return service;
}

ChatGPTDialog::ChatGPTDialog(wxWindow* parent, IDEController& controller)
    : ChatGPTDialog(parent, controller, RunChatService(), App().node_port) {}

ChatGPTDialog::ChatGPTDialog(wxWindow* parent, IDEController& controller_, const ChatService& service, int markdownPort)
    : wxDialog(parent, wxID_ANY, _("ChatGPT"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      controller(controller_),
      service_(service),
      markdownPort_(markdownPort) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(600, 450), wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN);
  sizer->Add(html, 1, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 20);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  question = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  row->Add(question, 1, wxRIGHT | wxALIGN_CENTER_VERTICAL, 20);
  ask_button = new wxButton(this, wxID_ANY, "Ask");
  row->Add(ask_button, 0, wxALIGN_CENTER_VERTICAL);
  sizer->Add(row, 0, wxEXPAND | wxALL, 20);
  SetSizerAndFit(sizer);
  CentreOnParent();
  RouteLinks(html, &openBrowser);
  question->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnAsk(); });
  ask_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAsk(); });
  // Modeless: closing ends this window and its conversation.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });

  std::string language = ChatLanguage(controller);
  chat = std::make_unique<ChatGPT>(service, language);
  transcript = "<b>ChatGPT is an experimental feature of Kestrel</b><br><br>";
  Append("<i>Using language: " + HtmlEscape(language) + "</i><br>");
  TarnObjectPtr current = controller.current_object();
  if (current) {
    std::string code = current->GetText("script");
    if (!code.empty()) {
      chat->context("The code is " + code);
      Append("<i>Added current code to chat context.</i><br>");
    }
  }
  question->SetFocus();
}

// The transient text goes into the page but not into the transcript, so the next call drops it;
// OnAsk shows its waiting note this way.
void ChatGPTDialog::Append(const std::string& htmlText, const std::string& transient) {
  transcript += htmlText;
  html->SetPage(wxString::FromUTF8(transcript + transient));
  int x = 0, y = 0;
  html->GetVirtualSize(&x, &y);
  // The height in pixels exceeds the count of scroll units, so the view stops at its end; -1
  // leaves the horizontal position alone.
  html->Scroll(-1, y);
}

void ChatGPTDialog::OnAsk() {
  std::string text = question->GetValue().utf8_string();
  // Escaped because the transcript is HTML: a typed "<b>" must show as text.
  Append("<br><b>You:</b> " + HtmlEscape(text) + "<br>", "<br><i>Thinking...</i>");
  question->Disable();
  ask_button->Disable();
  // The request below holds up the event loop, so the note and the disabled controls get their
  // chance to be painted here.
  wxYieldIfNeeded();
  // Without an address or a key the question is not sent: the user is told
  // which setting to fill in.
  const std::string missing = service_.baseUrl.empty()  ? "chatServer"
                              : service_.apiKey.empty() ? "build_OpenAIApiKey"
                                                        : "";
  // With a setting missing the chat is not asked, and the explanation passes through the same
  // Markdown renderer as an answer.
  std::string answer = busy_cursor(
      [&] { return MarkdownToHtml(markdownPort_, missing.empty() ? chat->ask(text) : EmptySettingText(missing)); });
  // The HTML view draws no cell lines of its own.
  for (size_t at = answer.find("<table>"); at != std::string::npos; at = answer.find("<table>", at))
    answer.replace(at, 7, "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
  Append("<br><b>ChatGPT:</b> " + answer + "<br>");
  question->Enable();
  ask_button->Enable();
  question->Clear();
  question->SetFocus();
}

void ShowChatGPTDialog(wxWindow* parent, IDEController& controller, wxWeakRef<ChatGPTDialog>& shown) {
  // The weak reference turns null by itself when its window is destroyed; a window that is merely
  // hidden is destroyed here before its successor is made.
  if (!shown || !shown->IsShown()) {
    if (shown) shown->Destroy();
    shown = new ChatGPTDialog(parent, controller);
  }
  shown->Show();
  shown->Raise();
}

}  // namespace kestrel
