/*
 * Runs a node script as a child process, feeds it the style sheet on standard input and takes the
 * formatted text from its output, turning a failure into a logged warning and an empty result.
 */
#include "editors/CSSEditorFormat.h"

#include <filesystem>

#include "platform/ChildProcess.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"

namespace fs = std::filesystem;

namespace kestrel {

std::optional<std::string> FormatCss(const std::string& css, int indent, const std::string& node,
                                     const std::string& script) {
  const fs::path install(TarnBuild::INSTALL_DIR());
  ChildOptions o;
  o.argv = {node.empty() ? (install / "node" / "bin" / (TarnBuild::WIN ? "node.exe" : "node")).string() : node,
            script.empty() ? (install / "node" / "css-format.js").string() : script, std::to_string(indent)};
  o.pipeStdin = true;
  try {
    auto child = ChildProcess::Spawn(o);
    // The script answers only after the whole input, so writing first cannot block on its output.
    child->WriteStdin(css);
    // Closing the pipe marks the end of the input; without it the script would keep waiting and
    // ReadAll with it.
    child->CloseStdin();
    std::string out = child->ReadAll();
    const int status = child->Wait();
    // Output from a failed run is dropped, so a partial sheet cannot replace the user's text.
    if (status != 0) {
      log::GetLogger("CSSEditor").Warning("The CSS formatter failed (" + std::to_string(status) + ")");
      return std::nullopt;
    }
    return out;
  } catch (const std::exception& e) {
    log::GetLogger("CSSEditor").Warning(std::string("The CSS formatter could not run: ") + e.what());
    return std::nullopt;
  }
}

}  // namespace kestrel
