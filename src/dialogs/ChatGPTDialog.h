// The assistant's modeless window: the transcript of one conversation about
// the code on show, and the question field.
#pragma once
#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/weakref.h>

#include "net/ChatGPT.h"
#include "dialogs/ProductHeader.h"

class wxHtmlWindow;
class wxTextCtrl;
class wxButton;

namespace kestrel {

class IDEController;

class ChatGPTDialog : public wxDialog {
 public:
  // The run's chat service and the tool service's Markdown renderer.
  ChatGPTDialog(wxWindow* parent, IDEController& controller);
  ChatGPTDialog(wxWindow* parent, IDEController& controller, const ChatService& service, int markdownPort);

  // Sends the question field's text and shows the answer.
  void OnAsk();

  IDEController& controller;
  std::unique_ptr<ChatGPT> chat;
  std::string transcript;  // HTML, accumulated
  wxHtmlWindow* html = nullptr;
  wxTextCtrl* question = nullptr;
  wxButton* ask_button = nullptr;
  BrowserOpener openBrowser = SystemBrowser();

 private:
  void Append(const std::string& htmlText, const std::string& transient = {});
  const ChatService& service_;
  int markdownPort_;
};

// The controller's assistant operation: a new window (and conversation)
// when `shown` is not shown, else that one raised; `shown` then holds it.
void ShowChatGPTDialog(wxWindow* parent, IDEController& controller, wxWeakRef<ChatGPTDialog>& shown);

// The service client of this run, made from the settings on first use.
const ChatService& RunChatService();

}  // namespace kestrel
