/*
 * Writes config.xml, pwa.js and manifest.json for a generated web app. Each writer fills a
 * template with values of the page and passes the text to WriteOut, which resolves the target
 * inside the output folder. They fill it differently: config.xml uses format fields that
 * CheckFields tests first, pwa.js plain replacements, manifest.json a single scan. The cache list
 * in pwa.js reflects the output folder at that moment, so files that belong in it must be there
 * before WritePwaJs runs.
 */
#include "model/generate/WebManifest.h"

#include <filesystem>

#include "base/HtmlEscape.h"
#include "base/LimitedJson.h"
#include "base/Paths.h"
#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "model/generate/FileWalk.h"
#include "model/generate/Generator.h"
#include "model/generate/ObjectGenerator.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("Generate"); }

void Box(IGeneratorController* c, const std::string& text) {
  Log().Warning(text);
  if (c && c->Host()) c->Host()->MessageBox(text, "Kestrel", MB_OK | MB_ICON_WARNING);
}

void WriteOut(const std::string& outDir, const std::string& name, const std::string& text) {
  std::string target = RequireConfinedPath(outDir, name);
  SafeSave(target, text);
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks each brace field of a plain format text: nothing, or the message.
// A lone brace throws.
std::optional<std::string> CheckFields(std::string_view text, const Json& names) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '}') {
      // A doubled brace stands for a literal one and is skipped as a pair, so its second half is
      // not taken for a lone brace.
      if (i + 1 < text.size() && text[i + 1] == '}') {
        ++i;
        continue;
      }
      throw GenerateError(Translate("Single '}' encountered in config.xml."));
    }
    if (c != '{') continue;
    if (i + 1 < text.size() && text[i + 1] == '{') {
      ++i;
      continue;
    }
    // Counts depth, so braces inside a format part stay with the outer field. For {id} at i = 0
    // the loop stops at j = 4, one past the closing brace, and the field is the 2 characters from
    // position 1.
    int depth = 1;
    std::size_t j = i + 1;
    for (; j < text.size() && depth > 0; ++j) {
      if (text[j] == '{') ++depth;
      if (text[j] == '}') --depth;
    }
    if (depth > 0) throw GenerateError(Translate("Single '{' encountered in config.xml."));
    std::string_view field = text.substr(i + 1, j - i - 2);
    // The name ends at the first attribute, index, conversion or format mark: {title!r:>9} gives
    // title. Without such a mark, npos takes the whole field.
    std::size_t end = field.find_first_of(".[!:");
    std::string_view name = field.substr(0, end);
    if (name.empty() || AllDigits(name)) return Translate("config.xml is not formatted properly.");
    if (!names.contains(std::string(name)))
      return Substitute(Translate("Could not find {field} in config.xml."), "{field}", "'" + std::string(name) + "'");
    if (end != std::string_view::npos && field[end] == '!') {
      // A "!" at the very end of the field yields the zero character, which is refused like an
      // unknown conversion letter.
      char conv = end + 1 < field.size() ? field[end + 1] : '\0';
      if (conv != 's' && conv != 'r' && conv != 'a')
        throw GenerateError(Translate("config.xml is not formatted properly."));
    }
    // Stops on the closing brace; the loop's own increment then steps past it.
    i = j - 1;
  }
  return std::nullopt;
}

// A value that is not a string passes unchanged and keeps its JSON type.
Json Escaped(const Json& v) {
  if (v.is_string()) return XmlEscape(v.get_ref<const std::string&>());
  return v;
}

}  // namespace

std::string XmlEscape(std::string_view text) { return HtmlEscape(text, "&apos;"); }

std::string JsonStringBody(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // characters below. As unsigned they fall through to the plain copy, so UTF-8 sequences stay
    // whole.
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out;
}

bool WriteConfigXml(const WebFilesContext& ctx) {
  TarnObject& page = *ctx.page;
  const long long counter = ObjectGenerator::BuildCounter(page);
  // Comes before the page's values are copied, so the template is filled from their state after
  // this call. The call has also been made when the template is then refused.
  ctx.controller->SetProperty(page, "phoneGapBuildCounter", std::to_string(counter + 1));

  // Every text of the page is escaped: any of them may stand in an attribute.
  Json vars = Json::object();
  for (auto it = page.Values().begin(); it != page.Values().end(); ++it) vars[it.key()] = Escaped(it.value());
  vars["_tarndir"] = "";
  std::string templ = page.GetText("configxml");
  // An unknown, empty or numeric name ends here with a message box and no config.xml written. A
  // lone brace or a bad conversion leaves as a GenerateError instead.
  if (auto problem = CheckFields(templ, vars)) {
    Box(ctx.controller, *problem);
    return false;
  }
  TemplateVars tv;
  tv.SetAll(vars);
  WriteOut(ctx.outDir, "config.xml", page.jf().format(templ, tv));
  return true;
}

// Builds a JavaScript array body with each name in single quotes, so quotes, backslashes and line
// breaks in names are escaped: it's.png becomes 'it\'s.png'. The comma after the last entry is
// valid in JavaScript.
std::string InjectContentToPWACache(const std::string& outDir) {
  std::string out = "[\n";
  for (const auto& [source, name] : Generator::ScanDir(outDir, outDir)) {
    if (name == "sw.js" || EndsWith(name, ".php")) continue;
    std::string quoted;
    for (char c : name) {
      if (c == '\'' || c == '\\') quoted += '\\';
      if (c == '\n') {
        quoted += "\\n";
        continue;
      }
      if (c == '\r') {
        quoted += "\\r";
        continue;
      }
      quoted += c;
    }
    out += "  '" + quoted + "',\n";
  }
  return out + "];\n\n";
}

// The list that replaces {contentToCache} brings its own "];" and blank line, which is why the
// next statement follows the placeholder directly. The other braces are plain script, since
// WritePwaJs replaces only its three named placeholders. The listeners are added only inside a
// service worker, so a normal page that loads the script just sets the variables.
const std::string& DefaultPwaTemplate() {
  static const std::string text =
      "// Offline cache of {title}, generated {version}.\n"
      "var tarnCacheName = '{title}-{version}';\n"
      "var tarnContentToCache = {contentToCache}"
      "if (typeof ServiceWorkerGlobalScope !== 'undefined' && self instanceof ServiceWorkerGlobalScope) {\n"
      "  self.addEventListener('install', function (e) {\n"
      "    e.waitUntil(caches.open(tarnCacheName).then(function (c) { return c.addAll(tarnContentToCache); }));\n"
      "  });\n"
      "  self.addEventListener('fetch', function (e) {\n"
      "    e.respondWith(caches.match(e.request).then(function (r) { return r || fetch(e.request); }));\n"
      "  });\n"
      "}\n";
  return text;
}

void WritePwaJs(const WebFilesContext& ctx) {
  std::string templ;
  std::error_code ec;
  // The overload with an error code does not throw, so an unreadable path counts as a missing
  // template.
  if (!ctx.pwaTemplate.empty() && fs::is_regular_file(ctx.pwaTemplate, ec)) {
    templ = ReadWholeFile(ctx.pwaTemplate);
  } else {
    Log().Warning(Fmt("No pwa.js template at {}; using the built-in one", ctx.pwaTemplate));
    templ = DefaultPwaTemplate();
  }
  std::string list = InjectContentToPWACache(ctx.outDir);
  std::string id = ctx.page->Id();
  std::string text = ReplaceAll(templ, "{version}", ObjectGenerator::LocalTimestamp());
  text = ReplaceAll(text, "{contentToCache}", list);
  // The title goes in last, so an id that contains {version} or {contentToCache} is left as it
  // stands.
  text = ReplaceAll(text, "{title}", id);
  WriteOut(ctx.outDir, "pwa.js", text);
}

void WriteManifestJson(const WebFilesContext& ctx) {
  TarnObject& page = *ctx.page;
  std::string title = page.GetText("homescreenTitle");
  if (title.empty()) title = page.Id();
  std::string description = page.GetText("description");
  if (description.empty()) description = title;
  // Runs after the fallbacks, so a description taken from the title gets the same treatment.
  // Double quotes become single ones here; JsonStringBody later escapes the backslashes and
  // control characters that remain.
  title = ReplaceAll(title, "\"", "'");
  description = ReplaceAll(description, "\"", "'");
  std::string icon = page.GetText("icon");
  if (icon.empty()) icon = "tarn/images/192.png";

  // One pass, so a title holding "{icon}" stays as written.
  const std::string templ = page.GetText("PWA_Manifest");
  const std::pair<const char*, std::string> fills[] = {
      {"{title}", JsonStringBody(title)}, {"{description}", JsonStringBody(description)}, {"{icon}", JsonStringBody(icon)}};
  std::string text;
  // At each position a matching placeholder is replaced and skipped, otherwise one character is
  // copied. At "{title}" the index moves on by 7 and the inserted value is not scanned again. The
  // manifest's own JSON braces match no key and are copied.
  for (std::size_t i = 0; i < templ.size();) {
    bool done = false;
    for (const auto& [key, value] : fills) {
      std::string_view k(key);
      if (templ.compare(i, k.size(), k) == 0) {
        text += value;
        i += k.size();
        done = true;
        break;
      }
    }
    if (!done) text += templ[i++];
  }
  // Written before it is parsed, so when the checks below throw, the faulty text is already in the
  // output folder to look at.
  WriteOut(ctx.outDir, "manifest.json", text);
  Log().Info(Fmt("localpath {}", ctx.controller ? ctx.controller->DeployLocalPath() : std::string()));
  Log().Info(Fmt("deployPath {}", ctx.outDir));

  Json manifest;
  try {
    manifest = ParseLimitedJson<Json>(text);
  } catch (const std::exception& e) {
    throw GenerateError(Substitute(Translate("manifest.json is not valid JSON: {error}"), "{error}", e.what()));
  }
  // The object test must come first: indexing a JSON value of another type by key throws the
  // library's own error, not a GenerateError.
  if (!manifest.is_object() || !manifest.contains("icons") || !manifest["icons"].is_array())
    throw GenerateError(Translate("manifest.json has no \"icons\" list."));
  for (const auto& entry : manifest["icons"]) {
    std::string src = entry.is_object() && entry.contains("src") && entry["src"].is_string()
                          ? entry["src"].get<std::string>()
                          : std::string();
    // Each icon has its own handler, so one that cannot be copied is reported and the rest still
    // follow.
    try {
      std::optional<std::string> from =
          StartsWith(src, "tarn/") ? ConfinedPath(ctx.installDir, src) : ConfinedProjectPath(ctx.projectDir, src);
      if (StartsWith(src, "tarn/") && !from) {
        // The installation's own files may be links into its data folder.
        fs::path p(src);
        // Accepts tarn/images/192.png but not tarn/../x.png, because a ".." component could climb
        // out of the installation folder.
        bool plain = !p.is_absolute() && std::none_of(p.begin(), p.end(), [](const fs::path& x) { return x == ".."; });
        if (plain) from = (fs::path(ctx.installDir) / p).string();
      }
      if (!from) throw PathEscapeError(OutsideFolderMessage(src));
      // The copy keeps the relative path given in src, so the manifest entry matches the file's
      // place in the output.
      Generator::CopyFile(*from, RequireConfinedPath(ctx.outDir, src));
    } catch (const std::exception& e) {
      Log().Info(Fmt("Icon {} not copied: {}", src, e.what()));
      Box(ctx.controller, Substitute(Translate("Could not find: {iconfile}"), "{iconfile}", src));
    }
  }
}

}  // namespace kestrel
