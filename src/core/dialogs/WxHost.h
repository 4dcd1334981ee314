// The GUI's IHost: the model's message boxes as real message boxes, and its
// texts translated through the installed catalogue.
#pragma once
#include "model/host/Host.h"

class wxWindow;

namespace kestrel {

class WxHost : public IHost, public IFileDialogHost {
 public:
  explicit WxHost(wxWindow* parent = nullptr) : parent_(parent) {}
  int MessageBox(const std::string& text, const std::string& caption, int style) override;
  std::optional<std::string> SaveFileDialog(const SaveRequest& request) override;

 private:
  wxWindow* parent_;
};

// Makes Translate() use the toolkit's translations (catalogue "kestrel").
void InstallWxTranslator();

}  // namespace kestrel
