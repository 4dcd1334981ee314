/*
 * Client of a tool service on the local machine that translates BASIC code to JavaScript and
 * lints, formats or transforms the result. translate takes the names the translator needs from the
 * caller or from a cached scan of the project, sends them with the code, and Finish unpacks the
 * output and formats it if the service has not. check_syntax translates a single line without
 * names, patches it into something that parses alone and has it linted. Every request passes
 * through Post. Shared state is a one-entry scan cache behind a mutex and an atomic count of
 * scans.
 */
#include "model/translator/Translator.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/Digest.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "base/LimitedJson.h"
#include "model/code/CodeScan.h"
#include "model/code/Declaration.h"
#include "platform/Http.h"
#include "model/object/TarnObject.h"

namespace kestrel {

namespace {

// Marks a text for the template that is translated later, where it is shown.
constexpr const char* N_(const char* text) { return text; }

const log::Logger& Log() { return log::GetLogger("Translator"); }

using Json = Translator::Json;

// Needs no length test: compare stops at the end of a shorter s and reports a difference.
bool StartsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }
bool EndsWith(const std::string& s, std::string_view p) {
  // The length test must come first, since s.size() - p.size() would wrap for a shorter s.
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// false, null, an empty list, text or object: no error.
bool IsSet(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_boolean()) return v.get<bool>();
  // The JSON library's empty() is false for a string value even when its text is "", hence the
  // separate test on the text itself.
  if (v.is_array() || v.is_object() || v.is_string())
    return !v.empty() && !(v.is_string() && v.get<std::string>().empty());
  // A number counts as set, zero included.
  return true;
}

// Flattens an error of any JSON shape to one text: ["a", "b"] becomes "a: b", and parts that are
// not strings appear as JSON.
std::string ErrorText(const Json& error) {
  if (error.is_string()) return error.get<std::string>();
  if (!error.is_array()) return error.dump();
  std::string out;
  for (const auto& e : error) {
    if (!out.empty()) out += ": ";
    out += e.is_string() ? e.get<std::string>() : e.dump();
  }
  return out;
}

Json ParseOrdered(const std::string& text) { return ParseLimitedJson<Json>(text); }

// The lines of a BASIC script outside its procedures, Classes and
// JavaScript blocks; the others are left empty, so that line numbers stay.
std::string ModuleLevelLines(const std::string& script) {
  static const std::vector<std::string> blocks = {"sub", "function", "class", "property"};
  static const std::vector<std::string> modifiers = {"public", "private", "friend", "static",
                                                     "global", "async",   "default"};
  auto isBlock = [](const std::string& w) { return std::find(blocks.begin(), blocks.end(), w) != blocks.end(); };
  std::string out;
  int depth = 0;
  bool javascript = false;
  size_t start = 0;
  // With <= an empty script still yields one line, and a last line without a newline gains one.
  // Each input line adds exactly one newline to out.
  while (start <= script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(start, end - start);
    std::vector<std::string> words;
    // Words are lowercased because BASIC keywords may be written in any case.
    for (auto& s : symbolize_string(line).symbols) {
      std::string w = s;
      std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
      words.push_back(std::move(w));
    }
    start = end + 1;
    // A line holding just the word javascript opens the block and "End JavaScript" ends it; both
    // marker lines are blanked as well. Block words inside are not looked at, so a JavaScript
    // "function" cannot change depth.
    if (javascript || (words.size() == 1 && words[0] == "javascript")) {
      javascript = !(words.size() == 2 && words[0] == "end" && words[1] == "javascript");
      out += '\n';
      continue;
    }
    size_t i = 0;
    while (i < words.size() && std::find(modifiers.begin(), modifiers.end(), words[i]) != modifiers.end()) ++i;
    // A block word opens a block only as the first word after modifiers, so "Private Sub a" does,
    // while "Exit Sub" and "End Sub" do not.
    const bool opens = i < words.size() && isBlock(words[i]);
    // "End Sub" anywhere on the line: a one-line procedure closes itself.
    bool closes = false;
    for (size_t k = 0; k + 1 < words.size(); ++k) closes = closes || (words[k] == "end" && isBlock(words[k + 1]));
    // Runs before depth changes, so the closing line, still at depth 1, is blanked too. For "Sub
    // a", "x = 1", "End Sub", "Dim y" only the last line is kept.
    if (depth == 0 && !opens) out += line;
    out += '\n';
    if (opens) ++depth;
    // The guard keeps a stray "End Sub" from taking depth below zero, which would blank the module
    // lines after it.
    if (closes && depth > 0) --depth;
  }
  return out;
}

// Each statement of `lines` on a line of its own: "Dim d : d = Now" is two,
// as the translator reads it. A ":" in a text or a comment splits nothing.
std::string OneStatementPerLine(const std::string& lines) {
  std::string out;
  out.reserve(lines.size());
  // Both flags reset at each newline, so an unclosed quote affects its own line alone. A doubled
  // quote inside a text toggles twice and changes nothing. As ":" becomes a newline, line numbers
  // no longer match the script; the result serves for collecting names.
  bool text = false, comment = false;
  for (char c : lines) {
    if (c == '\n')
      text = comment = false;
    else if (!comment && c == '"')
      text = !text;
    else if (!text && c == '\'')
      comment = true;
    out += (c == ':' && !text && !comment) ? '\n' : c;
  }
  return out;
}

// Names the module-level lines make that a Dim does not declare: a ReDim of
// an array, a plain assignment ("total = 0", "Set conn = ..."), a For
// counter.
void ModuleLevelNames(const std::string& lines, TranslateNames& names) {
  // Names are compared without regard to case, and the first spelling noted is the one kept.
  auto lower = [](std::string w) {
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
    return w;
  };
  auto known = [&](const std::vector<std::string>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return lower(n) == lower(name); });
  };
  auto note = [&](std::vector<std::string>& list, const std::string& name) {
    if (!known(list, name)) list.push_back(name);
  };
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    // pieces[i] is read as the text before symbols[i] and pieces[i + 1] as the text after it; the
    // tests below rely on that pairing.
    const SplitLine split = symbolize_string(lines.substr(start, end - start));
    start = end + 1;
    const auto& symbols = split.symbols;
    const auto& pieces = split.nonsymbols;
    if (symbols.empty()) continue;
    const std::string first = lower(symbols[0]);
    if (first == "redim") {
      // The names outside parentheses: ReDim a(UBound(b)), c(2).
      int depth = 0;
      for (size_t i = 1; i < symbols.size(); ++i) {
        // Depth is updated before any skip, so skipped symbols still count their parentheses. In
        // ReDim a(UBound(b)), c(2) the depth is 0 at a, 1 at UBound, 2 at b and 0 again at c, so a
        // and c are noted.
        for (char c : pieces[i]) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth != 0 || lower(symbols[i]) == "preserve" || i + 1 >= pieces.size()) continue;
        const size_t k = pieces[i + 1].find_first_not_of(" \t");
        // A name counts only when a parenthesis follows it. It then goes into both lists, since an
        // array is a variable too.
        if (k == std::string::npos || pieces[i + 1][k] != '(') continue;
        note(names.arrays, symbols[i]);
        note(names.variables, symbols[i]);
      }
      continue;
    }
    if (first == "for") {
      // For i = ..., For Each x In ...: the counter is the module's too.
      const size_t at = symbols.size() > 2 && lower(symbols[1]) == "each" ? 2 : 1;
      // A symbol with a leading dot is a member of some object, not a name of the module.
      if (at < symbols.size() && symbols[at][0] != '.') note(names.variables, symbols[at]);
      continue;
    }
    // Set and Let stand before the assigned name, so the name is the second symbol there and the
    // first one otherwise.
    const size_t at = (first == "set" || first == "let") ? 1 : 0;
    if (at >= symbols.size() || at + 1 >= pieces.size() || symbols[at][0] == '.') continue;
    const std::string after = pieces[at + 1];
    const size_t eq = after.find_first_not_of(' ');
    // The "=" must follow the name directly, blanks aside: "total = 0" notes total, while "x(1) =
    // 2" and "If a = 1" note nothing. "==" is not an assignment.
    if (eq != std::string::npos && after[eq] == '=' && (eq + 1 >= after.size() || after[eq + 1] != '='))
      note(names.variables, symbols[at]);
  }
}

// The log gets the untranslated text, the message box the translated one. Without a host the
// warning is only logged.
void Warn(IHost* host, const std::string& text) {
  Log().Warning(text);
  if (host) host->MessageBox(Translate(text), Translate("Warning"), MB_OK | MB_ICON_WARNING);
}

}  // namespace

TranslatorError::TranslatorError(std::string description, std::string jsException, std::vector<std::string> messages)
    : Error(description + " (" + jsException + ")"),
      description_(std::move(description)),
      jsException_(std::move(jsException)),
      messages_(std::move(messages)) {}

std::string TranslatorError::LineMessage() const {
  if (messages_.empty()) return jsException_;
  std::string out;
  for (const auto& m : messages_) {
    std::size_t start = 0;
    if (StartsWith(m, "Line ")) {
      std::size_t i = 5;
      while (i < m.size() && m[i] >= '0' && m[i] <= '9') ++i;
      // i > 5 demands at least one digit; a message such as "Line : x" stays whole.
      if (i > 5 && m.compare(i, 2, ": ") == 0) start = i + 2;
    }
    if (!out.empty()) out += ' ';
    out += m.substr(start);
  }
  return out;
}

Translator::Translator(int port) : base_(Fmt("http://127.0.0.1:{}", port)) {}

const std::string& Translator::jshint_config() {
  static const std::string text =
      Json{{"bitwise", true}, {"asi", true},   {"boss", true},        {"esversion", 9},  {"evil", true},
           {"sub", true},     {"devel", true}, {"nonstandard", true}, {"browser", true}, {"jquery", true}}
          .dump();
  return text;
}

// check_syntax leaves complaints with these codes out of its result and writes them to the debug
// log.
const std::vector<std::string>& Translator::jshint_ignore() {
  static const std::vector<std::string> codes = {"W008", "W009", "W010", "W018", "W020", "W030",
                                                 "W041", "W052", "W079", "W087", "W088", "W097"};
  return codes;
}

namespace {
// A threshold is written only if its switch is on, so the value passed with a switched-off option
// has no effect. A null encoding leaves stringArrayEncoding an empty array; transform turns down a
// boolean there.
std::string Preset(bool flattening, double flatThreshold, bool dead, double deadThreshold, bool debug, bool mangle,
                   const char* encoding, double stringThreshold) {
  Json o;
  o["compact"] = true;
  o["controlFlowFlattening"] = flattening;
  if (flattening) o["controlFlowFlatteningThreshold"] = flatThreshold;
  o["deadCodeInjection"] = dead;
  if (dead) o["deadCodeInjectionThreshold"] = deadThreshold;
  o["debugProtection"] = debug;
  o["debugProtectionInterval"] = 0;
  o["disableConsoleOutput"] = true;
  o["mangle"] = mangle;
  o["rotateStringArray"] = true;
  o["selfDefending"] = true;
  o["stringArray"] = true;
  o["stringArrayEncoding"] = Json::array();
  if (encoding) o["stringArrayEncoding"].push_back(encoding);
  o["stringArrayThreshold"] = stringThreshold;
  o["unicodeEscapeSequence"] = false;
  return o.dump();
}
// Whole thresholds as JSON integers, as the settings texts write them.
Json Number(double v) { return v == static_cast<int>(v) ? Json(static_cast<int>(v)) : Json(v); }
std::string Normalise(const std::string& text) {
  Json o = Json::parse(text);
  for (auto& [k, v] : o.items())
    if (v.is_number_float()) v = Number(v.get<double>());
  return o.dump();
}
}  // namespace

// Each preset is built on its first use and then returned by reference for the life of the
// program.
const std::string& Translator::javascript_obfuscator_high() {
  static const std::string t = Normalise(Preset(true, 1, true, 1, true, false, "rc4", 1));
  return t;
}
const std::string& Translator::javascript_obfuscator_medium() {
  static const std::string t = Normalise(Preset(true, 0.75, true, 0.4, false, false, "base64", 0.75));
  return t;
}
const std::string& Translator::javascript_obfuscator_low() {
  // Both zero thresholds belong to switched-off options and do not appear in the text. This is the
  // one preset that turns mangle on.
  static const std::string t = Normalise(Preset(false, 0, false, 0, false, true, nullptr, 0.75));
  return t;
}

// Keys and values are both encoded, so an "&" or "=" in code cannot split a field. Finished forms
// can therefore be joined with a plain "&", as the translate requests do.
std::string Translator::Form(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [k, v] : fields) {
    if (!body.empty()) body += '&';
    body += UrlEncode(k) + "=" + UrlEncode(v);
  }
  return body;
}

// Does not judge the HTTP status: an error status with a JSON body is returned like any other
// answer. A caller that cares passes status.
Json Translator::Post(const std::string& operation, const std::string& body, bool json, long* status) const {
  HttpRequest request;
  request.method = "POST";
  request.url = base_ + "/" + operation;
  request.headers.emplace_back(
      "Content-Type", json ? "application/json; charset=utf-8" : "application/x-www-form-urlencoded; charset=utf-8");
  request.body = body;
  request.keepConnection = true;
  HttpResponse response = HttpSend(request);
  // Set before parsing, so the caller has the status even when the body is not JSON and this
  // throws.
  if (status) *status = response.status;
  try {
    return ParseOrdered(response.body);
  } catch (const Json::exception&) {
    throw Error(Fmt("The tool service's answer to {} is not JSON (status {})", operation, response.status));
  }
}

// ---- names of the project

void Translator::DropFunctionArrays(TranslateNames& names) {
  // In BASIC a(1) may be a call or an array access, so a name found in both lists is kept as a
  // function. The comparison is by exact spelling.
  auto& a = names.arrays;
  a.erase(std::remove_if(a.begin(), a.end(),
                         [&](const std::string& n) {
                           return std::find(names.functions.begin(), names.functions.end(), n) != names.functions.end();
                         }),
          a.end());
}

// Functions come from every line; arrays and variables only from the lines
// outside procedures and Classes: a procedure's own "a = Split(...)" or
// "Dim b(3)" is its local, which the translator must not take for the
// project's.
TranslateNames Translator::ScanScripts(const std::vector<std::string>& scripts) {
  TranslateNames names;
  for (const auto& script : scripts) {
    for (const auto& decl : build_code_declarations(script))
      if (decl->AsFunction()) names.functions.push_back(decl->Id());
    // Both the declarations and ModuleLevelNames read this reduced text, so names local to a
    // procedure reach neither.
    const std::string moduleLines = OneStatementPerLine(ModuleLevelLines(script));
    for (const auto& decl : build_code_declarations(moduleLines)) {
      const auto* v = decl->AsVariable();
      if (!v) continue;
      // An array is listed twice, under arrays and under variables.
      if (v->is_array()) names.arrays.push_back(decl->Id());
      names.variables.push_back(decl->Id());
    }
    // Comes after the declared names are in, so that a name already there is not added a second
    // time.
    ModuleLevelNames(moduleLines, names);
  }
  // Has to wait until all scripts are read: an array in one script may share its name with a
  // function in a later one.
  DropFunctionArrays(names);
  return names;
}

// A project's names with their request fields, encoded once.
struct Translator::ProjectScan {
  TranslateNames names;
  // The three lists form-encoded, ready to append to a request when the service asks for them.
  std::string fields;
  // The service keeps the lists under this key once it has seen them.
  std::string key;
};

namespace {

// Atomic because ScanProject runs without the cache's lock and may be entered by several threads.
std::atomic<std::uint64_t> scansMade{0};

// Compares ownership, not addresses: a new project allocated where a freed one lay is not taken
// for it, and an expired pointer matches nothing.
bool Same(const std::weak_ptr<TarnObject>& held, const TarnObjectPtr& p) {
  return !held.expired() && !held.owner_before(p) && !p.owner_before(held);
}

}  // namespace

TranslateNames Translator::ScanProject(const TarnObjectPtr& project) {
  scansMade.fetch_add(1);
  std::vector<std::string> scripts, ids;
  for (const auto& object : TarnLoader::walk_project(project)) {
    // Only BASIC scripts are read for names; objects in other languages add none.
    if (object->GetText("language") == "BASIC") scripts.push_back(object->GetText("script"));
    // A form's or control's id is a global of the page (its element).
    if ((object->Kind() == BuiltinKind::Form || object->Kind() == BuiltinKind::Widget) && !object->Id().empty())
      ids.push_back(object->Id());
  }
  TranslateNames names = ScanScripts(scripts);
  // Ids join after ScanScripts, so they take no part in its test for names already known.
  names.variables.insert(names.variables.end(), ids.begin(), ids.end());
  return names;
}

// Counts project walks since the program started; a hit in ScanFor's cache leaves it unchanged.
std::uint64_t Translator::ScansMade() { return scansMade.load(); }

namespace {
// The three lists as JSON texts.
struct ListTexts {
  // NameFields and NamesKey both build on these texts, so the key is a digest of exactly the lists
  // that would be sent.
  std::string functions, arrays, variables;
  explicit ListTexts(const TranslateNames& n)
      : functions(Json(n.functions).dump()), arrays(Json(n.arrays).dump()), variables(Json(n.variables).dump()) {}
};
}  // namespace

std::string Translator::NameFields(const TranslateNames& names) {
  ListTexts t(names);
  return Form({{"functions", t.functions}, {"arrays", t.arrays}, {"variables", t.variables}});
}

std::string Translator::NamesKey(const TranslateNames& names) {
  ListTexts t(names);
  // The dumped lists escape newlines inside names, so the separator cannot occur within a list and
  // moving a name from one list to another changes the key. The order of names counts too.
  return Md5Hex(t.functions + "\n" + t.arrays + "\n" + t.variables);
}

// Returns the cached scan while project and code revision are unchanged, otherwise walks the
// project again. The lock is not held during the walk, so two threads may scan at once; the one
// that stores last fills the cache.
std::shared_ptr<const Translator::ProjectScan> Translator::ScanFor(const TarnObjectPtr& project) {
  // The last project scanned.
  static struct {
    std::mutex m;
    // Weak, so that the cache does not keep a closed project alive.
    std::weak_ptr<TarnObject> project;
    std::uint64_t revision = 0;
    std::shared_ptr<const ProjectScan> scan;
  } cache;
  {
    std::lock_guard lock(cache.m);
    if (cache.scan && cache.revision == TarnObject::CodeRevision() && Same(cache.project, project)) return cache.scan;
  }
  // Read before the walk: a change made during it leaves this scan stale.
  const std::uint64_t revision = TarnObject::CodeRevision();
  auto scan = std::make_shared<ProjectScan>();
  scan->names = ScanProject(project);
  scan->fields = NameFields(scan->names);
  scan->key = NamesKey(scan->names);
  std::lock_guard lock(cache.m);
  cache.project = project;
  // Stores the revision read before the walk. If it was 7 and an edit made it 8 meanwhile, the
  // next call compares 7 with 8 and scans again.
  cache.revision = revision;
  cache.scan = scan;
  // The shared pointer keeps this scan alive for its user even after another one replaces it in
  // the cache.
  return scan;
}

// ---- translation

Translator::Json Translator::TranslateRequest(const std::string& code, const std::string& fields) const {
  // Carriage returns are dropped, so the service sees line feeds only. fields must already be
  // form-encoded, as it is appended unchanged.
  std::string text = code;
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return Post("translate", Form({{"code", text}}) + "&" + fields, false);
}

std::string Translator::FormatField(const Json& options) {
  // The field is sent for null options too, as the text null.
  return Form({{"format", options.is_null() ? "null" : options.dump()}});
}

Translator::Json Translator::TranslateProject(const std::string& code, const ProjectScan& scan,
                                              const Json& options) const {
  // The lists go only when the service does not hold them yet.
  const std::string fields = Form({{"names", scan.key}}) + "&" + FormatField(options);
  Json answer = TranslateRequest(code, fields);
  // One retry at most: the second request carries the key together with the full lists. The key
  // alone keeps the usual request small.
  if (answer.is_object() && answer.contains("unknownNames") && answer["unknownNames"] == true)
    answer = TranslateRequest(code, fields + "&" + scan.fields);
  return answer;
}

std::string Translator::Answer(Json answer) {
  // An error wins over an output in the same answer. A missing error is read as null, which IsSet
  // takes as none.
  const Json error = answer.is_object() && answer.contains("error") ? answer["error"] : Json();
  if (IsSet(error)) {
    // Kept one by one for LineMessage. An error that is neither array nor string leaves the list
    // empty, and LineMessage then falls back to the joined text.
    std::vector<std::string> messages;
    if (error.is_array())
      for (const auto& m : error) messages.push_back(m.is_string() ? m.get<std::string>() : m.dump());
    else if (error.is_string())
      messages.push_back(error.get<std::string>());
    TranslatorError e(N_("An unexpected error occurred while translating.  Your code may contain a syntax error."),
                      ErrorText(error), std::move(messages));
    Log().Error(e.what());
    throw e;
  }
  // Raised as a plain Error rather than a TranslatorError, because here the answer is malformed
  // and no error in the translated code was reported.
  if (!answer.is_object() || !answer.contains("output") || !answer["output"].is_string()) {
    throw Error("The tool service's translation has no output");
  }
  return answer["output"].get<std::string>();
}

std::string Translator::Finish(Json answer, const Json& options) const {
  // The service formats the output itself when the request asks (format):
  // `formatted` then says whether that worked.
  const Json formatted = answer.is_object() ? answer.value("formatted", Json()) : Json();
  // formatted is read above because this call moves the answer away. Answer throws for a reported
  // error, so the lines below see usable output.
  const std::string output = Answer(std::move(answer));
  // Any boolean means the service has already tried to format, so no second attempt follows; after
  // false the output is returned as received.
  if (formatted.is_boolean()) {
    if (!formatted.get<bool>()) Log().Debug("Translate.prettier failed");
    return output;
  }
  // Output with a script tag is not plain JavaScript and goes back without a call to the
  // formatter.
  if (output.find("<script>") != std::string::npos) return output;
  // The formatter's code is taken only if it is a string and no error is set. In every other case
  // the plain output is returned, so a failed formatting does not lose the translation.
  if (auto answered = PrettierAnswer(output, options)) {
    if (answered->contains("code") && (*answered)["code"].is_string() && !IsSet(answered->value("error", Json())))
      return (*answered)["code"].get<std::string>();
  }
  Log().Debug("Translate.prettier failed");
  return output;
}

std::string Translator::translate(const std::string& code, const Names& functions, const Names& arrays,
                                  const TarnObjectPtr& project, bool scan, const Json& options) const {
  // With a project scan the caller's functions and arrays are ignored. The temporary pointer from
  // ScanFor lives until the whole expression ends, which keeps the scan valid during the call.
  if (project && scan) return translate_scanned(code, *ScanFor(project), options);
  // On this path names.variables stays empty; only functions and arrays can be passed in.
  TranslateNames names;
  if (functions) names.functions = *functions;
  if (arrays) names.arrays = *arrays;
  DropFunctionArrays(names);
  return Finish(TranslateRequest(code, NameFields(names) + "&" + FormatField(options)), options);
}

std::string Translator::translate_scanned(const std::string& code, const ProjectScan& scan, const Json& options) const {
  return Finish(TranslateProject(code, scan, options), options);
}

// ---- the check of one line

std::string Translator::_prep_for_check(std::string text) {
  // A line comment outside double quotes goes, also at the very start.
  if (text.size() > 1) {
    bool quoted = false;
    // Stops one short of the end because each step also reads text[i + 1].
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '"')
        quoted = !quoted;
      else if (!quoted && text[i] == '/' && text[i + 1] == '/') {
        text.erase(i);
        break;
      }
    }
  }
  // Balance the braces of a block's head or tail.
  int open = 0, missing = 0;
  bool quoted = false;
  // Counts only braces without a partner outside double quotes. In " } else {" the first is
  // missing its opening and the last stays open, giving "{ } else {}".
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    else if (quoted)
      continue;
    else if (c == '{')
      ++open;
    else if (c == '}') {
      if (open > 0)
        --open;
      else
        ++missing;
    }
  }
  text = std::string(missing, '{') + text + std::string(open, '}');

  // An else branch parses only after an if: "{ } else {}" becomes "if(true){ } else {}". These
  // rules expect the braces to be balanced already.
  if (StartsWith(text, "{ } else ") || StartsWith(text, "{}else if ") || StartsWith(text, "{} else if ") ||
      StartsWith(text, "{ }else if "))
    text = "if(true)" + text;
  // return is legal only inside a function, so a block that holds one gets a dummy function around
  // it.
  if (StartsWith(text, "{return ")) text = "function a()" + text;
  if (EndsWith(text, "{ return returnValue; }")) text = "function a(){" + text + "}";
  if (EndsWith(text, "{ return; }")) text = "function a(){" + text + "}";
  // break needs a loop around it: "break;" becomes "do {break;} while (true)".
  if (StartsWith(text, "break ") || StartsWith(text, " break;") || StartsWith(text, "break;") ||
      EndsWith(text, "{ break  }") || EndsWith(text, " { break; }"))
    text = "do {" + text + "} while (true)";
  if (StartsWith(text, "case ") || StartsWith(text, "default:")) {
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string trimmed = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    // Drops the closing colon, which is put back with an empty body: "case 1:" becomes "switch
    // (true) {case 1: {}}".
    if (!trimmed.empty()) trimmed.pop_back();
    text = "switch (true) {" + trimmed + ": {}}";
  }
  // A loop head "do {" was balanced to "do {}" and still lacks its condition. The whole text is
  // replaced.
  if (StartsWith(text, "do {}")) text = "do {} while (false)";
  // The reverse case, the tail of a loop: balancing put a "{" in front, and now the do is added.
  if (EndsWith(text, " break; } while(true);")) text = "do " + text;
  if (StartsWith(text, "do { ") && EndsWith(text, "break;}")) text += "while(false)";
  // A try, catch or finally cannot stand alone, so these three rules turn the line into a comment
  // and the linter finds nothing to report.
  if (StartsWith(text, "try {}")) text = "//" + text;
  if (StartsWith(text, "{} catch") && EndsWith(text, "{}")) text = "// " + text;
  if (StartsWith(text, "{} finally ") && EndsWith(text, "{}")) text = "// " + text;
  // await needs an async function. Coming last, this wraps whatever the earlier rules have made of
  // the text.
  if (text.find(" await ") != std::string::npos) text = "async function foo(){" + text + "}";
  return text;
}

// Returns the linter's reasons joined with blanks, or an empty text when there are none. A line
// that does not translate ends in the exception Answer throws. line is counted from zero and used
// in the log alone.
std::string Translator::check_syntax(const std::string& code, int line, const Names& globals,
                                     const TarnObjectPtr& /*project*/) const {
  // Without the project's names: a lone line only needs to parse. The
  // translator's own text goes to the patch rules, unformatted: the
  // formatter would rewrite the shapes they match (a lone Await loses the
  // blank before it).
  const std::string translated =
      Answer(TranslateRequest(code, NameFields(TranslateNames{}) + "&" + Form({{"fragment", "true"}})));
  const std::string prepared = _prep_for_check(translated);
  Json answer = Post("lint",
                     Form({{"code", prepared},
                           {"config", jshint_config()},
                           {"globals", Json(globals ? *globals : std::vector<std::string>{}).dump()}}),
                     false);
  std::string reasons;
  // An answer without an errors array counts as no complaint.
  if (answer.is_object() && answer.contains("errors") && answer["errors"].is_array()) {
    const auto& ignore = jshint_ignore();
    for (const auto& entry : answer["errors"]) {
      if (!entry.is_object()) continue;
      // Hides the parameter code inside the loop: here it is the linter's code for the complaint.
      const std::string code = entry.value("code", "");
      const std::string reason =
          entry.contains("reason") && entry["reason"].is_string() ? entry["reason"].get<std::string>() : std::string();
      if (std::find(ignore.begin(), ignore.end(), code) != ignore.end()) {
        Log().Debug(Fmt("Ignoring error: {} (matched {})", reason, code));
        continue;
      }
      Log().Debug(Fmt("Syntax error on line {}: >{}< {}", line + 1, reason, entry.dump()));
      if (!reasons.empty()) reasons += ' ';
      reasons += reason;
    }
  }
  return reasons;
}

// ---- ESLint, formatter, transform

std::string Translator::eslint(const std::string& code, const Json& config, const std::string& filename) const {
  // The body is JSON, not a form. filename and config are left out when empty instead of being
  // sent as empty values.
  Json body = {{"code", code}};
  if (!filename.empty()) body["filename"] = filename;
  if (!config.is_null() && !config.empty()) body["config"] = config;
  Json answer = Post("eslint", body.dump(), true);
  return answer.is_string() ? answer.get<std::string>() : answer.dump();
}

// Turns a failed request or an answer that is no object into nullopt, so formatting trouble does
// not reach the caller as an exception. A returned object may still hold an error, which Finish
// checks.
std::optional<Json> Translator::PrettierAnswer(const std::string& code, const Json& options) const {
  try {
    Json answer =
        Post("prettier", Form({{"code", code}, {"options", options.is_null() ? "null" : options.dump()}}), false);
    if (answer.is_object()) return answer;
  } catch (const std::exception& e) {
    Log().Debug(Fmt("prettier failed: {}", e.what()));
  }
  return std::nullopt;
}

Json Translator::prettier(const std::string& code, const Json& options) const {
  if (auto answer = PrettierAnswer(code, options)) return *answer;
  // Without an answer the code comes back unchanged, beside an empty error object.
  return Json{{"code", code}, {"error", Json::object()}};
}

std::string Translator::transform(const std::string& code, const std::string& method,
                                  const std::string& obfuscatorSettings, IHost* host) const {
  // A tool's answer is the new code when it is a JSON text with status 200.
  auto run = [&](const std::string& op, const std::string& body) -> std::optional<std::string> {
    try {
      long status = 0;
      Json answer = Post(op, body, false, &status);
      // Both conditions are needed: a tool may answer with JSON that is not a string, or send a
      // string with another status. Either is logged and treated as a failure.
      if (status == 200 && answer.is_string()) return answer.get<std::string>();
      Log().Debug(Fmt("{} failed: {}", op, answer.dump()));
    } catch (const std::exception& e) {
      Log().Debug(Fmt("{} failed: {}", op, e.what()));
    }
    return std::nullopt;
  };

  if (method == "jsmin.js") {
    // When the tool fails, the user is warned and keeps the code as it was.
    if (auto out = run("jsmin", Form({{"code", code}}))) return *out;
    Warn(host, "Warning: jsmin obfuscation failed, most likely due to a syntax error in your code.");
    return code;
  }
  if (method.find("javascript-obfuscator") != std::string::npos && !StartsWith(code, "<script>")) {
    std::string settings = obfuscatorSettings;
    // The three named levels replace the caller's settings; any other method name that matched
    // above uses them as passed.
    if (method == "javascript-obfuscator-high")
      settings = javascript_obfuscator_high();
    else if (method == "javascript-obfuscator-medium")
      settings = javascript_obfuscator_medium();
    else if (method == "javascript-obfuscator-low")
      settings = javascript_obfuscator_low();
    Json parsed;
    try {
      // Parsed only to check the settings; the original text is what gets sent. Settings that are
      // not JSON throw, whereas a failing tool leads to a warning and unchanged code.
      parsed = Json::parse(settings);
    } catch (const Json::exception& e) {
      throw Error(Fmt("The obfuscator settings are not JSON: {}", e.what()));
    }
    if (parsed.is_object() && parsed.contains("stringArrayEncoding") && parsed["stringArrayEncoding"].is_boolean()) {
      Warn(host, "Warning: Obfuscation.stringArrayEncoding must be an array.");
      return code;
    }
    Log().Debug("javascript-obfuscator: " + settings);
    if (auto out = run("javascript-obfuscator", Form({{"code", code}, {"obfuscatorSettings", settings}}))) {
      Log().Debug("javascript-obfuscator: success");
      return *out;
    }
    Warn(host, "Warning: Obfuscation failed, most likely due to a syntax error in your code.");
    return code;
  }
  // Reached for a method not handled above and for code that starts with a script tag; both return
  // the code without a warning.
  return code;
}

}  // namespace kestrel
