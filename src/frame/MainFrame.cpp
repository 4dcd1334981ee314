#include "frame/MainFrame.h"

#include "core/controller/IDEController.h"

namespace kestrel {

MainFrame::MainFrame(wxWindow* parent, IDEController& controller, std::shared_ptr<Settings> settings,
                     const std::string& projectFile)
    : wxFrame(parent, wxID_ANY, "Kestrel", wxDefaultPosition, wxSize(1024, 768)),
      controller_(controller),
      settings_(std::move(settings)),
      projectFile_(projectFile) {
  controller_.frame = this;
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
}

void MainFrame::OnClose(wxCloseEvent& event) {
  controller_.closing = true;
  controller_.frame = nullptr;
  event.Skip();  // the frame is destroyed; the last top window ends the event loop
}

}  // namespace kestrel
