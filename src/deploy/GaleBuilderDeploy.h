// The native build: the build folder in the project folder, its archive,
// and the submission on a worker thread whose result reaches the GUI thread
// as an EVT_GALEBUILDER_RESULT event (status in GetInt, text in GetString).
#pragma once
#include <functional>
#include <string>

#include <wx/event.h>

#include "net/GaleBuilder.h"

namespace kestrel {

class IDEController;
class Settings;

// Posted to the application object, never to a window that may be gone.
wxDECLARE_EVENT(EVT_GALEBUILDER_RESULT, wxThreadEvent);

// Queues the result on `target` (the application object by default).
GaleBuilderPost PostGaleBuilderResult(wxEvtHandler* target = nullptr);

// The application forwards each result to `handler` (the live main window's).
void ForwardGaleBuilderResults(wxEvtHandler& app, std::function<void(wxThreadEvent&)> handler);

// What the token needs, from the settings.
GaleBuilderTokenClaims GaleBuilderClaims(const Settings& settings);

struct GaleBuilderDeployOptions {
  GaleBuilderLimits limits;
  GaleBuilderPost post;  // empty: PostGaleBuilderResult()
};

// Prepares and starts a build (runs under the busy cursor). Answers whether a
// submission was started. Throws DeployError when a picture cannot be copied.
bool GaleBuilderDeploy(IDEController& controller, const GaleBuilderDeployOptions& options = {});

// Moves a folder, copying and deleting where a rename cannot (another filesystem).
void MoveFolder(const std::string& from, const std::string& to);

}  // namespace kestrel
