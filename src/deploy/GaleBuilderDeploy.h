// The native build: the build folder in the project folder, its archive,
// and the submission on a worker thread whose result reaches the main window
// on the GUI thread as an EVT_GALEBUILDER event (status in GetInt, text in
// GetString).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <wx/event.h>

#include "net/GaleBuilder.h"

namespace kestrel {

class IDEController;
class Settings;

// Sends each result to `window` as an EVT_GALEBUILDER event on the GUI
// thread, unless the window whose life `alive` is has gone by then.
GaleBuilderPost PostGaleBuilderResult(std::weak_ptr<const void> alive, wxEvtHandler* window);

// What the token needs, from the settings.
GaleBuilderTokenClaims GaleBuilderClaims(const Settings& settings);

struct GaleBuilderDeployOptions {
  GaleBuilderLimits limits;
  GaleBuilderPost post;  // empty: to the controller's main window
};

// Prepares and starts a build (runs under the busy cursor). Answers whether a
// submission was started. Throws DeployError when a picture cannot be copied.
bool GaleBuilderDeploy(IDEController& controller, const GaleBuilderDeployOptions& options = {});

// Moves a folder, copying and deleting where a rename cannot (another filesystem).
void MoveFolder(const std::string& from, const std::string& to);

}  // namespace kestrel
