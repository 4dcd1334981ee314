// The web-app files ("pwa.js", "manifest.json" with its icons) and the
// native configuration ("config.xml" with the build counter) of a generation.
// Text from the project is escaped for the file it lands in, so any title
// gives a valid file.
#pragma once
#include <string>
#include <string_view>

#include "model/host/Host.h"
#include "model/object/TarnObject.h"

namespace kestrel {

class IGeneratorController;

struct WebFilesContext {
  TarnObject* page = nullptr;
  std::string outDir;       // the output folder
  std::string projectDir;   // icons not below "tarn/" come from here
  std::string installDir;   // "tarn/..." icons and the pwa.js template
  std::string pwaTemplate;  // path of the pwa.js template
  IGeneratorController* controller = nullptr;
};

// "&", "<", ">" and both quotes as entities.
std::string XmlEscape(std::string_view text);
// The inside of a JSON string: quote, backslash and control characters escaped.
std::string JsonStringBody(std::string_view text);

// Raises the build counter (through the controller), formats `configxml`
// and writes "config.xml". False, after a message box, when a field names no
// page value or has an empty or numeric name. Throws GenerateError for a
// counter that is no whole number or a lone brace.
bool WriteConfigXml(const WebFilesContext& ctx);

// "[\n  'name',\n ...];\n\n" over the files the output folder holds now,
// without "sw.js" and names ending in ".php".
std::string InjectContentToPWACache(const std::string& outDir);
void WritePwaJs(const WebFilesContext& ctx);
// Writes "manifest.json" and copies its icons (a missing one: message box).
// Throws GenerateError when the text is no JSON or has no "icons" list.
void WriteManifestJson(const WebFilesContext& ctx);

// The template used when the installation ships none.
const std::string& DefaultPwaTemplate();

}  // namespace kestrel
