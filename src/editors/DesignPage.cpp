/*
 * Writes the text of a design page and decides when that page is ready for use. The load token
 * joins the two halves: DesignBlock puts it into the page, and DesignLoader::Idle reads it back
 * and compares it with the one that Started stored. Loaded switches polling on through `bound`; an
 * Idle step then leaves the matter to a later one, asks for a reload, or takes the element map and
 * runs the deferred actions. WrapExpression and DecodeResult are a pair, the second undoing the
 * list that the first puts around a value.
 */
#include "editors/DesignPage.h"

#include <algorithm>

#include "base/Digest.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "editors/DesignGeometry.h"

namespace kestrel::design {

namespace {

const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("DesignEditor");
  return l;
}

std::string ReplaceEvery(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, because "<title>Design: " contains "<title>"
  // itself and would otherwise be found again without end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

std::string NewLoadToken() {
  std::string u = NewUuid4();
  u.erase(std::remove(u.begin(), u.end(), '-'), u.end());
  std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return u;
}

std::string DesignBlock(const DesignBlockInput& in) {
  std::string s = "<script src=\"tarn/design.js\"></script>\n<script>\n";
  // A form of widgets without jQuery has none on its page: its ready
  // function runs without it.
  s += "(function(ready) {\n";
  s += "  if (typeof window.jQuery === 'function') window.jQuery(document).ready(ready);\n";
  // Past 'loading' the DOMContentLoaded event may already have fired, so waiting for it could
  // leave the function unrun.
  s += "  else if (document.readyState !== 'loading') ready();\n";
  s += "  else document.addEventListener('DOMContentLoaded', ready);\n";
  s += "})(function() {\n";
  s += "  var all = document.querySelectorAll('[id]');\n";
  s += "  for (var i = 0; i < all.length; i++) {\n";
  s += "    var id = all[i].id;\n";
  // A name that window already holds, such as "location", is left alone.
  s += "    if (id !== '' && id !== undefined && typeof window[id] === 'undefined') window[id] = all[i];\n";
  s += "  }\n";
  s += "  var form = document.getElementById(" + JsString(in.form_id) + ");\n";
  s += "  if (form) {\n";
  s += "    form.style.display = 'block';\n";
  s += "    form.style.left = '0px';\n";
  s += "    form.style.top = '0px';\n";
  s += "    var jq = window.jQuery;\n";
  s += "    var theme = jq ? jq(form).attr('data-theme') : form.getAttribute('data-theme');\n";
  s += "    if (theme !== '' && jq && typeof jq(form).page === 'function') jq(form).page({theme: theme});\n";
  s += std::string("    if (") + (in.grid ? "true" : "false") + ") {\n";
  s += "      var grid = document.createElement('div');\n";
  s +=
      Fmt("      grid.setAttribute('style', \"background-image: url('tarn/designscreen8.png'); background-color: "
          "transparent; position: absolute; left: 0px; top: 0px; width: {}px; height: {}px\");\n",
          in.grid_width, in.grid_height);
  s += "      form.insertBefore(grid, form.firstChild);\n";
  s += "    }\n";
  s += "  }\n";
  // Comes last in the ready function, so the widgets' scripts find the id globals set and the form
  // displayed.
  s += in.child_js + "\n";
  s += "});\n";
  // Set outside the ready function, so the token does not wait for the document to be ready.
  s += "Tarn.designEditor.uuid = '" + in.uuid + "';\n";
  s += "if (navigator.userAgent.match(/MSIE/)) {\n";
  s += "  document.body.innerHTML = '<h1>' + (typeof _ === 'function' ? _('Please Install Internet Explorer 11.') : "
       "'Please Install Internet Explorer 11.') + '<\\/h1>';\n";
  s += "}\n";
  s += "</script>\n</body>";
  return s;
}

std::string DesignPageHtml(std::string formHtml, const std::string& block) {
  formHtml = ReplaceEvery(std::move(formHtml), "</body>", block);
  return ReplaceEvery(std::move(formHtml), "<title>", "<title>Design: ");
}

std::string WrapExpression(const std::string& expression) {
  // The list keeps undefined encodable: it arrives as [null], while 1 + 1 arrives as [2].
  return "document.title = (function() { try { return JSON.stringify([(" + expression +
         ")]); } catch (e) { return JSON.stringify({'!error': String(e)}); } })()";
}

std::optional<Json> DecodeResult(bool success, const std::string& output) {
  if (!success) {
    Log().Warning("RunScript failed!");
    return std::nullopt;
  }
  Json value = Json::parse(output, nullptr, false);
  if (value.is_discarded()) {
    Log().Warning("Exception while converting result to json.");
    return Json(output);
  }
  // A page value that has an "!error" key of its own arrives inside the list, so it is not taken
  // for a failure.
  if (value.is_object() && value.contains("!error")) {
    Log().Warning("RunScript failed! " + value["!error"].dump());
    return std::nullopt;
  }
  if (value.is_array() && value.size() == 1) return value[0];
  return value;
}

const char* const kShownToken = "typeof Tarn === 'undefined' || !Tarn.designEditor ? null : Tarn.designEditor.uuid";

void DesignLoader::Started(std::string token) {
  load_uuid = std::move(token);
  map.reset();
}

void DesignLoader::Loaded(const std::string& title) {
  if (title.empty() || title == "about:blank") return;
  // A repeated report changes nothing once a map is held and no action waits; otherwise polling
  // starts afresh.
  if (!map || !deferred.empty()) {
    map.reset();
    bound = true;
  }
}

void DesignLoader::Idle() {
  // A read can handle events before it answers, and the flag keeps an idle event among them from
  // starting a second step.
  if (idling || link_.Dragging()) return;
  idling = true;
  std::optional<Json> uuid = link_.Read(kShownToken);
  if (!uuid || uuid->is_null()) {
    idling = false;
    return;
  }
  const std::string page = uuid->is_string() ? uuid->get<std::string>() : uuid->dump();
  if (page != load_uuid) {
    bound = false;
    idling = false;
    Log().Warning(Fmt("Document UUID ({}) did not match stored UUID ({})!", page, load_uuid));
    link_.Reload();
    return;
  }
  std::optional<Json> loaded = link_.Read("Tarn.designEditor.loaded");
  // Not ready yet: `bound` stays set, so the next idle event asks again.
  if (!loaded || !(loaded->is_boolean() && loaded->get<bool>())) {
    idling = false;
    return;
  }
  bound = false;
  idling = false;
  std::optional<Json> read = link_.Read("Tarn.designEditor.map");
  if (!read || !read->is_object()) {
    // Polling is switched back on, so a map that could not be read is asked for again.
    bound = true;
    return;
  }
  const std::set<std::string> valid = link_.ValidIds();
  Json kept = Json::object();
  for (auto it = read->begin(); it != read->end(); ++it)
    if (valid.count(it.key())) kept[it.key()] = it.value();
  map = std::move(kept);
  auto actions = deferred;
  for (auto& action : actions) action();
  deferred.clear();
  link_.WaitCursor(false);
}

}  // namespace kestrel::design
