/*
 * Turns a tree of project objects into page markup, styles, scripts and lists of required files by
 * expanding the template texts held in the objects' own properties. An operation on an object
 * first runs itself on the children, hands the joined result to the object's template as a
 * variable, and so works from the leaves up to the page, which wraps the parts in its own
 * template. For forms, the results pass through FormEntry, which hands back kept texts while
 * revision counters and ancestor values are unchanged. Translating BASIC code is the slow step, so
 * TranslateAhead may run it on threads beforehand; FinishTranslations must then run before CodeJs
 * can find the results. The object tree itself is changed through stored values only on the
 * calling thread.
 */
#include "model/generate/ObjectGenerator.h"

#include <chrono>
#include <ctime>
#include <atomic>
#include <filesystem>
#include <thread>
#include <optional>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "base/Digest.h"
#include "base/HtmlEscape.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/WholeNumber.h"
#include "model/generate/FileWalk.h"
#include "model/project/ProjectPaths.h"
#include "model/translator/Translator.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("Generate"); }

// The tool service translates and formats in up to four workers; a few more
// requests keep them fed while answers travel.
constexpr std::size_t TRANSLATIONS_IN_FLIGHT = 6;

// The code may end up inside an inline script element, where a literal closing script tag would
// end the element early. In a JavaScript string the added backslash changes nothing, as an escaped
// slash is still a slash.
std::string EscapeScriptEnd(const std::string& script) { return ReplaceAll(script, "</script>", "<\\/script>"); }

bool HasSrc(const TarnObject& o) { return !o.GetText("src").empty(); }

// A missing parent or form becomes an empty template value instead of a link holding a null
// pointer.
TemplateValue Link(const TarnObjectPtr& link) {
  return link ? TemplateValue(TemplateObjectPtr(link)) : TemplateValue();
}

// The required files of a class whose templates name nothing but the runtime
// folder are the same for every object of it: formatted once per class and
// kept while no class attribute changes. Null when they depend on values.
const std::vector<std::string>* PlainRequiredFiles(const TarnObject& o) {
  // An object that stores its own list no longer shares the class's one, so it must go through
  // FormattedReqFiles.
  if (o.HasStoredValue("_requiredfiles")) return nullptr;
  struct Entry {
    std::weak_ptr<PaletteClass> cls;  // a freed class's address may be reused
    // The class's defaults table, made anew after any class attribute changed.
    std::shared_ptr<const std::vector<PaletteClass::PropertyDefault>> tables;
    bool plain = false;
    std::vector<std::string> files;
  };
  static std::mutex m;
  static std::unordered_map<const PaletteClass*, Entry> cache;
  auto tables = o.Class()->PropertyDefaults();
  std::lock_guard lock(m);
  Entry& e = cache[o.Class().get()];
  if (e.tables == tables && e.cls.lock() == o.Class()) return e.plain ? &e.files : nullptr;
  e = Entry{o.Class(), std::move(tables), true, {}};
  const Json* templates = o.Class()->FindAttribute("_requiredfiles");
  if (!templates || !templates->is_array()) return &e.files;
  // Any brace left once the runtime folder is taken out means a value is needed. "{_tarndir}a.js"
  // leaves "a.js" and stays plain; "{id}.js" keeps its braces, so the entry is marked not plain
  // and later calls return null without looking at the templates again.
  for (const auto& t : *templates)
    if (!t.is_string() || ReplaceAll(t.get<std::string>(), "{_tarndir}", "").find_first_of("{}") != std::string::npos) {
      e.plain = false;
      return nullptr;
    }
  TemplateVars v;
  v.Set("_tarndir", "");
  for (const auto& t : *templates) e.files.push_back(o.jf().format(t.get<std::string>(), v));
  return &e.files;
}

// Climbs the parent links to the topmost object; an object without a parent is its own root.
// ObjectCodeJs uses it as the project when no controller can name the current one.
TarnObjectPtr Root(TarnObject& o) {
  TarnObjectPtr r = o.shared_from_this();
  while (TarnObjectPtr p = r->Parent()) r = p;
  return r;
}

}  // namespace

ObjectGenerator::ObjectGenerator(std::shared_ptr<ICodeTranslator> translator, IHost* host, std::string projectDir)
    : translator_(std::move(translator)), host_(host), projectDir_(std::move(projectDir)) {}

// FormEntry already refuses an entry whose form is gone, so this does not affect correctness; it
// stops dead entries from piling up, since nothing else removes single ones.
void FormOutputCache::Prune() {
  std::erase_if(entries_, [](const auto& e) { return e.second.form.expired(); });
}

std::shared_ptr<const std::string> ObjectGenerator::Context(const TarnObject& form,
                                                            const FormOutputCache* cache) const {
  const TarnObject* parent = form.Parent().get();
  // Within one generation many forms share a parent, so the last text is reused while both the
  // parent and the global value revision are the same. Any stored value anywhere moves the
  // revision and forces a new reading.
  if (context_ && contextOf_ == parent && contextRevision_ == TarnObject::ValueRevision()) return context_;
  // Exact bytes: the same text in another encoding or 1 beside 1.0 differ.
  std::string text = projectDir_;
  // The zero byte ends the folder name, and each ancestor's bytes follow their own length, as in
  // "12:" before twelve bytes. Without these marks, different folders and values could run
  // together into the same text.
  text += '\0';
  for (TarnObjectPtr p = form.Parent(); p; p = p->Parent()) {
    // The design folder is new at each design generation, and no template
    // reads where it is: the project's name of it is left out.
    const Json* values = &p->Values();
    Json withoutFolder;
    if (p->Kind() == BuiltinKind::Project && p->StoredValue("_tempdir")) {
      withoutFolder = *values;
      withoutFolder.erase("_tempdir");
      values = &withoutFolder;
    }
    const auto bytes = Json::to_cbor(*values);
    text += std::to_string(bytes.size()) + ':';
    text.append(bytes.begin(), bytes.end());
  }
  // FormEntry compares contexts by pointer, so a text rebuilt with equal content has to be swapped
  // for the one the entries already hold. Otherwise every change of the value revision would empty
  // the whole cache even when no ancestor changed.
  auto context = std::make_shared<const std::string>(std::move(text));
  // The same context as the cache's entries share one text: compared by address.
  if (cache)
    for (const auto& [key, e] : cache->entries_)
      if (e.context && *e.context == *context) {
        context = e.context;
        break;
      }
  contextOf_ = parent;
  contextRevision_ = TarnObject::ValueRevision();
  context_ = context;
  return context_;
}

FormOutputCache::Entry* ObjectGenerator::FormEntry(TarnObject& o) const { return FormEntry(o, cache_); }

FormOutputCache::Entry* ObjectGenerator::FormEntry(TarnObject& o, FormOutputCache* cache) const {
  // Forms with a linked source are never kept: their head scripts can depend on which files lie in
  // a folder on disk, and no revision counter follows those.
  if (!cache || o.Kind() != BuiltinKind::Form || HasSrc(o)) return nullptr;
  auto context = Context(o, cache);
  const std::uint64_t subtree = o.SubtreeRevision(), attributes = PaletteClass::AttributesRevision();
  // Making one form's text can add entries for forms below it. Pointers to elements of an
  // unordered_map survive such insertions, so callers may hold the returned entry while they
  // generate children.
  FormOutputCache::Entry& e = cache->entries_[&o];
  // All kept texts of a form fall together: if the subtree revision goes from 7 to 8, html, css
  // and the rest are emptied and each is made again when next asked for. The weak pointer check
  // catches a new form living at the address of a freed one.
  if (e.form.lock().get() != &o || e.subtree != subtree || e.attributes != attributes || e.context != context)
    e = FormOutputCache::Entry{o.weak_from_this(), subtree, attributes, std::move(context), {}, {}, {}, {}, {}, {}};
  return &e;
}

const std::string& ObjectGenerator::MapsLoaderUrl() {
  static const std::string url = "https://maps.tarnsoft.example/maps/api/js?v=3.exp&sensor=false";
  return url;
}

std::string ObjectGenerator::LocalTimestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Only the part below one second is kept, and it is padded to six digits: 5 microseconds give
  // ".000005".
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  std::string out = buf;
  if (micros != 0) {
    char us[16];
    std::snprintf(us, sizeof us, ".%06lld", static_cast<long long>(micros));
    out += us;
  }
  return out;
}

std::string ObjectGenerator::Trim(std::string_view text) {
  const char* ws = " \t\n\r\f\v";
  auto b = text.find_first_not_of(ws);
  // Text of nothing but white space ends here, so the search from the end below is sure to find a
  // character. "  a b \n" gives "a b"; inner blanks stay.
  if (b == std::string_view::npos) return {};
  auto e = text.find_last_not_of(ws);
  return std::string(text.substr(b, e - b + 1));
}

// Status texts are a courtesy to the user: without a controller nothing is posted, and an
// exception from posting is only logged, so it cannot stop a generation.
void ObjectGenerator::Status(TarnObject& o, const std::string& text) const {
  IObjectController* c = o.Controller();
  if (!c) return;
  try {
    c->PostStatusText(text);
  } catch (const std::exception& e) {
    Log().Debug(Fmt("Status text not shown: {}", e.what()));
  }
}

std::string ObjectGenerator::Expand(TarnObject& o, const char* templ, TemplateVars vars) const {
  return o.jf().format(o.GetText(templ), vars);
}

// Runs one operation over the children in order and joins the results with line ends. Empty
// results leave no blank line: "a", "" and "b" give "a\nb".
std::string ObjectGenerator::JoinChildren(TarnObject& o,
                                          std::string (ObjectGenerator::*op)(TarnObject&) const) const {
  std::string out;
  for (const auto& child : o.Children()) {
    // The controller is handed down one level before the child works, because the child's code
    // generation posts status texts and finds the current project through it. Each level repeats
    // this for its own children.
    child->SetController(o.Controller());
    std::string part = (this->*op)(*child);
    if (part.empty()) continue;
    if (!out.empty()) out += '\n';
    out += part;
  }
  return out;
}

std::string ObjectGenerator::ChildHtml(TarnObject& o) const { return JoinChildren(o, &ObjectGenerator::Html); }
std::string ObjectGenerator::ChildCss(TarnObject& o) const { return JoinChildren(o, &ObjectGenerator::Css); }
std::string ObjectGenerator::ChildHeadJs(TarnObject& o) const { return JoinChildren(o, &ObjectGenerator::HeadJs); }
std::string ObjectGenerator::ChildCodeJs(TarnObject& o) const { return JoinChildren(o, &ObjectGenerator::CodeJs); }
std::string ObjectGenerator::ChildJs(TarnObject& o) const { return JoinChildren(o, &ObjectGenerator::Js); }
std::string ObjectGenerator::ChildDesignJs(TarnObject& o) const {
  return JoinChildren(o, &ObjectGenerator::DesignJs);
}
std::string ObjectGenerator::ChildRawJs(TarnObject& o) const { return JoinChildren(o, &ObjectGenerator::RawJs); }

// ---------------------------------------------------------------- objects

std::string ObjectGenerator::Html(TarnObject& o) const {
  if (o.Kind() == BuiltinKind::Page) return PageHtml(o);
  if (auto* e = FormEntry(o)) {
    if (!e->html) e->html = ObjectHtml(o);
    return *e->html;
  }
  return ObjectHtml(o);
}

std::string ObjectGenerator::ObjectHtml(TarnObject& o) const {
  TemplateVars v;
  v.Set("_childhtml", ChildHtml(o)).Set("_tarndir", "").AddObject(o.shared_from_this());
  return Expand(o, "_htmltemplate", std::move(v));
}

std::string ObjectGenerator::Css(TarnObject& o) const {
  if (auto* e = FormEntry(o)) {
    if (!e->css) e->css = CssOver(o, ChildCss(o));
    return *e->css;
  }
  return CssOver(o, ChildCss(o));
}

// Takes the children's CSS as an argument so that PageDesignForm can put a single form's styles
// under the page's template, where Css would join those of all children.
std::string ObjectGenerator::CssOver(TarnObject& o, const std::string& childcss) const {
  TemplateVars v;
  v.Set("_childcss", childcss).Set("_tarndir", "").Set("css", "").AddObject(o.shared_from_this());
  std::string src = o.GetText("src");
  // The template places this text inside a style element, so the link has to close that element
  // and open it again. A source of "lib/theme.css" is linked by its base name, "theme.css".
  if (o.GetText("language") == "Other" && src.find(".css") != std::string::npos)
    v.Set("css", "</style><link href=\"" + HtmlEscape(BaseName(src)) + "\" rel=\"stylesheet\"><style>");
  return Expand(o, "_csstemplate", std::move(v));
}

std::string ObjectGenerator::HeadJs(TarnObject& o) const {
  if (auto* e = FormEntry(o)) {
    if (!e->headjs) e->headjs = OwnHeadJs(o);
    return *e->headjs;
  }
  return OwnHeadJs(o);
}

std::string ObjectGenerator::OwnHeadJs(TarnObject& o) const {
  TemplateVars v;
  v.Set("_childheadjs", ChildHeadJs(o)).Set("_tarndir", "").Set("headjs", "").AddObject(o.shared_from_this());
  std::string src = o.GetText("src"), language = o.GetText("language"), load = o.GetText("loadType");
  std::string headjs;
  if (!src.empty() && language == "JavaScript" && load != "noload") {
    std::string attr = load == "async" ? "async " : load == "defer" ? "defer " :
                       load == "webworker" ? "type='javascript/worker' " : "";
    headjs = "<script " + attr + "src=\"" + HtmlEscape(BaseName(src)) + "\"></script>\n";
  } else if (!src.empty() && language == "BASIC") {
    headjs = "<script src=\"" + HtmlEscape(o.Id()) + ".js\"></script>\n";
  } else if (language == "PHP" || language == "Other") {
    if (src.find(".wav") != std::string::npos || src.find(".mp3") != std::string::npos)
      headjs = "<script src=\"" + HtmlEscape(o.Id()) + ".js\"></script>\n";
    std::string root = projectDir_.empty() ? std::string(".") : projectDir_;
    auto folder = ConfinedProjectPath(root, src);
    std::error_code ec;
    // The error code form of the test makes a missing or unreadable path count as no folder
    // instead of throwing.
    if (folder && fs::is_directory(*folder, ec)) {
      fs::path parent = fs::path(*folder).parent_path();
      for (const auto& file : WalkFiles(*folder)) {
        if (file.extension() != ".js") continue;
        // The path is taken relative to the folder's parent, so the folder's own name stays in the
        // address: "/p/lib/sub/x.js" under "/p/lib" becomes "lib/sub/x.js".
        headjs += "<script src=\"" + HtmlEscape(file.lexically_relative(parent).generic_string()) + "\"></script>\n";
      }
    } else if (!folder && !src.empty()) {
      Log().Warning(Fmt("Linked folder {} of {} lies outside the project folder; not loaded", src, o.Id()));
    }
  }
  v.Set("headjs", headjs);
  return Expand(o, "_headjstemplate", std::move(v));
}

std::string ObjectGenerator::Js(TarnObject& o) const {
  auto own = [&] {
    TemplateVars v;
    v.Set("_childjs", ChildJs(o)).Set("_tarndir", "").Set("javascript", "").AddObject(o.shared_from_this());
    return Expand(o, "_jstemplate", std::move(v));
  };
  if (auto* e = FormEntry(o)) {
    if (!e->js) e->js = own();
    return *e->js;
  }
  return own();
}

std::string ObjectGenerator::DesignJs(TarnObject& o) const {
  TemplateVars v;
  v.Set("_childdesignjs", ChildDesignJs(o)).Set("_tarndir", "").AddObject(o.shared_from_this());
  return Expand(o, "_design_jstemplate", std::move(v));
}

// Uses the same template as Js, but fills in the object's script as written, where Js leaves that
// place empty. Nothing is translated and the translation cache is neither read nor changed.
std::string ObjectGenerator::RawJs(TarnObject& o) const {
  TemplateVars v;
  v.Set("_childjs", ChildRawJs(o)).Set("_tarndir", "").AddObject(o.shared_from_this());
  v.Set("javascript", o.GetText("script"));
  return Expand(o, "_jstemplate", std::move(v));
}

std::string ObjectGenerator::CodeJs(TarnObject& o) const {
  if (o.Kind() == BuiltinKind::Page) return PageCodeJs(o);
  if (auto* e = FormEntry(o)) {
    if (!e->codejs) e->codejs = ObjectCodeJs(o);
    return *e->codejs;
  }
  return ObjectCodeJs(o);
}

std::string ObjectGenerator::ObjectCodeJs(TarnObject& o) const {
  const std::string script = o.GetText("script");
  const std::string hash = Md5Hex(script);
  std::string code;
  if (o.HasProperty("language") && !HasSrc(o)) {
    // The hash of the script as typed, before escaping, decides whether the kept translation still
    // fits. TranslateAhead stores the same hash, which is how its results are recognised here.
    if (hash != o.GetText("cached_js_script_hash")) {
      Status(o, Substitute(Translate("Converting {object_id}'s code to JavaScript"), "{object_id}", o.Id()));
      const std::string language = o.GetText("language");
      if (language == "BASIC") {
        IObjectController* c = o.Controller();
        TarnObjectPtr project = c ? c->CurrentProject() : Root(o);
        try {
          code = translator_->translate(EscapeScriptEnd(script), project);
        } catch (TranslatorError& e) {
          e.set_object(o.Id());  // the user learns whose code failed
          throw;
        }
      } else if (language == "JavaScript") {
        code = EscapeScriptEnd(script);
      }
      // Text and hash are stored together and only after the translation succeeded, so a throw
      // above leaves the earlier pair in place. A language other than BASIC or JavaScript stores
      // empty code.
      o.StoreValue("cached_js", code);
      o.StoreValue("cached_js_script_hash", hash);
    } else {
      Status(o, Substitute(Translate("Using cached code for {object_id}'s JavaScript"), "{object_id}", o.Id()));
      code = o.GetText("cached_js");
    }
  } else {
    // An object without a language, or with a linked source, has no code of its own here, so an
    // earlier translation is cleared along with its hash.
    o.StoreValue("cached_js", "");
    o.StoreValue("cached_js_script_hash", NULL_MD5);
  }
  // The children's code comes before the object's own. Trimming removes the joining line end when
  // either side is empty.
  return Trim(ChildCodeJs(o) + "\n" + code);
}

std::unique_ptr<PendingTranslations> ObjectGenerator::TranslateAhead(TarnObject& root,
                                                                   const TarnObjectPtr& project) const {
  if (!translator_) return nullptr;
  auto pending = std::make_unique<PendingTranslations>();
  // The threads keep a reference to this list. It lives in the heap object behind the unique
  // pointer, so returning that pointer does not move it.
  auto& jobs = pending->jobs_;
  for (const auto& o : TarnLoader::walk_project(root.shared_from_this())) {
    // These conditions and the escaping below mirror ObjectCodeJs and must change with it;
    // otherwise code would be sent that is never used, or be translated differently from the
    // ordinary way.
    if (!o->HasProperty("language") || HasSrc(*o) || o->GetText("language") != "BASIC") continue;
    const std::string script = o->GetText("script");
    std::string hash = Md5Hex(script);
    if (hash != o->GetText("cached_js_script_hash"))
      jobs.push_back({o, o->Id(), EscapeScriptEnd(script), std::move(hash), {}});
  }
  // A single translation gains nothing from running several at once, so CodeJs does it in its
  // turn.
  if (jobs.size() < 2) return nullptr;
  auto translation = translator_->ForProject(project);
  if (!translation) return nullptr;
  Status(root,
         Substitute(Translate("Converting {object_id}'s code to JavaScript"), "{object_id}", jobs.front().id));
  // The jobs' list stays as it is until Wait; each thread writes only the
  // results of the jobs it took.
  auto lead = [&jobs, translation = std::move(translation)] {
    // An exception leaving a thread's function would end the program, so a failure is caught here.
    // The job's result stays empty, Finish skips it, and CodeJs meets the same error where it can
    // be reported.
    auto run = [&](PendingTranslations::Job& job) {
      try {
        job.js = translation(job.code);
      } catch (const std::exception& e) {
        Log().Debug(Fmt("{} is translated again in order: {}", job.id, e.what()));
      }
    };
    // The shared counter gives each index to exactly one thread. With three jobs the indexes 0, 1
    // and 2 are taken, and any thread that draws 3 or more stops.
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) run(jobs[i]);
    };
    std::vector<std::thread> helpers;
    const std::size_t count = std::min<std::size_t>(TRANSLATIONS_IN_FLIGHT, jobs.size());
    // The lead thread works too, so the count starts at one: four jobs make three helpers, ten
    // jobs make five. If no helper can be started, the lead thread still does every job.
    for (std::size_t w = 1; w < count; ++w) {
      try {
        helpers.emplace_back(drain);
      } catch (const std::system_error&) {
        break;  // fewer in flight
      }
    }
    drain();
    // The helpers use the counter and lambdas on this thread's stack, so they must all end before
    // it returns.
    for (auto& t : helpers) t.join();
  };
  try {
    pending->lead_ = std::thread(std::move(lead));
  } catch (const std::system_error&) {
    return nullptr;  // CodeJs translates in order
  }
  return pending;
}

// The order matters. Results can be read only after the wait, and the entries still valid must be
// picked out before Finish stores the translations, because storing changes the subtree revisions
// they are compared with.
void ObjectGenerator::FinishTranslations(PendingTranslations& pending) const {
  pending.Wait();
  std::vector<std::pair<FormOutputCache::Entry*, TarnObject*>> current;
  if (cache_)
    for (const auto& job : pending.jobs_) {
      auto e = cache_->entries_.find(job.object.get());
      if (job.js && e != cache_->entries_.end() && e->second.form.lock() == job.object &&
          e->second.subtree == job.object->SubtreeRevision() &&
          e->second.attributes == PaletteClass::AttributesRevision())
        current.emplace_back(&e->second, job.object.get());
    }
  pending.Finish();
  for (auto& [entry, form] : current) {
    // The entry takes over the form's new revision, so FormEntry does not see the stored
    // translation as a change and throw away the html, css and other texts. Only the code text is
    // dropped, to be made again from the new translation.
    entry->subtree = form->SubtreeRevision();
    entry->codejs.reset();
  }
}

// May be called repeatedly: FinishTranslations, Finish and the destructor all come here, and after
// the first join there is nothing left to wait for. Joining the lead thread covers the helpers,
// which it joins itself.
void PendingTranslations::Wait() {
  if (lead_.joinable()) lead_.join();
}

// Destroying a thread that was not joined would end the program, and the running threads still
// write into the job list.
PendingTranslations::~PendingTranslations() { Wait(); }

void PendingTranslations::Finish() {
  Wait();
  for (auto& job : jobs_)
    if (job.js) {
      job.object->StoreValue("cached_js", *job.js);
      job.object->StoreValue("cached_js_script_hash", job.hash);
    }
  jobs_.clear();
}

std::vector<std::string> ObjectGenerator::ReqFiles(TarnObject& o) const {
  // The form cache comes first; the cache for required files alone serves only when there is none.
  if (auto* e = FormEntry(o, cache_ ? cache_ : reqFilesCache_)) {
    if (!e->reqfiles) e->reqfiles = OwnReqFiles(o);
    return *e->reqfiles;
  }
  return OwnReqFiles(o);
}

// The object's own files come first, then those of its children that are not yet listed, so load
// order follows first mention: own "a.js", "b.js" and a child's "b.js", "c.js" give "a.js",
// "b.js", "c.js".
std::vector<std::string> ObjectGenerator::OwnReqFiles(TarnObject& o) const {
  std::vector<std::string> out;
  if (const auto* plain = PlainRequiredFiles(o)) out = *plain;
  else out = FormattedReqFiles(o);
  for (auto& name : ChildReqFiles(o))
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
  return out;
}

std::vector<std::string> ObjectGenerator::FormattedReqFiles(TarnObject& o) const {
  TemplateVars v;
  v.SetAll(o.Values());
  // The stored values go in first, and the entries set after them replace what templates should
  // not see raw, such as the children, which become an empty list.
  v.Set("children", TemplateValue(Json::array()));
  v.Set("_parent", Link(o.Parent())).Set("_form", Link(o.Form())).Set("_tarndir", "");
  std::string rtl;
  // The nearest object that has the property decides, starting with this one, even if its value is
  // empty. With none up to the root, the text stays empty.
  for (TarnObjectPtr p = o.shared_from_this(); p; p = p->Parent())
    if (p->HasProperty("rtl")) {
      rtl = p->GetText("rtl");
      break;
    }
  v.Set("rtl", rtl);
  if (o.Kind() == BuiltinKind::Page) v.Set("_jqmInUse", JqmInUse(o)).Set("_basicInUse", BasicInUse(o));
  TarnObjectPtr page;
  for (TarnObjectPtr p = o.shared_from_this(); p && !page; p = p->Parent())
    if (p->Kind() == BuiltinKind::Page) page = p;
  // These settings belong to the page, so a nested object reads them from the nearest page above
  // it; outside a page they are empty, which keeps the names known to the templates.
  for (const char* name : {"pathTo_jqWidgets", "pathTo_bootstrap", "BootstrapTheme"})
    v.Set(name, page ? page->GetText(name) : std::string());

  std::vector<std::string> out;
  Json templates = o.GetProperty("_requiredfiles");
  if (templates.is_array())
    for (const auto& t : templates)
      out.push_back(o.jf().format(t.is_string() ? t.get<std::string>() : t.dump(), v));
  return out;
}

std::vector<std::string> ObjectGenerator::ChildReqFiles(TarnObject& o) const {
  std::vector<std::string> out;
  for (const auto& child : o.Children()) {
    child->SetController(o.Controller());
    for (auto& name : ReqFiles(*child))
      if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
  }
  return out;
}

// ---------------------------------------------------------------- the page

std::string ObjectGenerator::PageCodeJs(TarnObject& page) const {
  std::string code = ObjectCodeJs(page);
  // The transform sees the joined code of the page and all its children at once. The strict mode
  // text is added afterwards because it only works as the first statement of a script.
  code = translator_->transform(code, page.GetText("obfuscation"), page.GetText("obfuscatorSettings"), host_);
  // The setting is a choice, never code: any value of it asks for strict mode.
  return (page.GetText("useStrict").empty() ? "" : "'use strict';") + code;
}

std::string ObjectGenerator::DbHeaders(const TarnObject& page) const {
  std::string out;
  Json files = page.GetProperty("_dbfiles");
  if (files.is_array())
    for (const auto& f : files)
      if (f.is_string()) out += "<script defer src=\"" + HtmlEscape(f.get<std::string>()) + "\"></script>\n";
  return out;
}

std::string ObjectGenerator::ReqHeaders(TarnObject& page) const {
  std::string out;
  for (const auto& name : ReqFiles(page)) {
    // The page template already loads this script through its own tag, so a second one would run
    // the code twice.
    if (name == "code.js") continue;
    // The map address ends in a query and not in ".js", so it is compared as a whole. Names of
    // other kinds, such as "logo.png", get no tag but remain in the list of required files.
    if (EndsWith(name, ".js") || name == MapsLoaderUrl())
      out += "<script src=\"" + HtmlEscape(name) + "\"></script>\n";
    else if (EndsWith(name, ".css"))
      out += "<link href=\"" + HtmlEscape(name) + "\" rel=\"stylesheet\">\n";
  }
  return out;
}

bool ObjectGenerator::JqmInUse(const TarnObject& page) const {
  return TarnLoader::find_class_in_walk(
      page, [](const TarnObject& o) { return o.Type().find("jqm14") != std::string::npos; });
}

bool ObjectGenerator::BasicInUse(const TarnObject& page) const {
  return TarnLoader::find_in_walk(page, [](const TarnObject& o) {
    return (o.Kind() == BuiltinKind::Page || o.Kind() == BuiltinKind::Form) && o.GetText("language") == "BASIC";
  });
}

// The parts in which run pages and design pages differ. They are filled by position and all are
// strings, so a swapped pair would compile without complaint; keep the callers in step with this
// order.
struct ObjectGenerator::PageParts {
  std::string childhtml, css, headjs, js, build;
};

// Blanks around the number are accepted and a sign is allowed: " 41 " gives 41. PageText shows one
// more, 42, and does not store it in the page.
long long ObjectGenerator::BuildCounter(const TarnObject& page) {
  const std::string text = page.GetText("phoneGapBuildCounter");
  if (auto counter = ParseWholeNumber(Trim(text), NumberSign::Allowed)) return *counter;
  throw GenerateError(
      Substitute(Translate("The page's build counter \"{counter}\" is not a whole number."), "{counter}", text));
}

std::string ObjectGenerator::PageText(TarnObject& page, const PageParts& parts) const {
  const long long counter = BuildCounter(page);
  TemplateVars v;
  v.Set("_childhtml", parts.childhtml)
      .Set("_css", parts.css)
      .Set("_headjs", parts.headjs)
      .Set("_js", parts.js)
      .Set("_reqheaders", ReqHeaders(page))
      .Set("_dbheaders", DbHeaders(page))
      .Set("_jqmInUse", JqmInUse(page))
      .Set("_basicInUse", BasicInUse(page))
      .Set("_tarndir", "")
      .AddObject(page.shared_from_this());
  v.Set("tarnx_build", parts.build)
      .Set("tarnx_buildcounter", counter + 1)
      .Set("tarnx_timestamp", LocalTimestamp())
      .Set("tarnx_version", TarnBuild::VERSION);
  return Expand(page, "_htmltemplate", std::move(v));
}

std::string ObjectGenerator::PageHtml(TarnObject& page) const {
  // ChildHtml is used here and not Html, because Html of a page leads back to this method and
  // would never end.
  return PageText(page, {ChildHtml(page), Css(page), HeadJs(page), Js(page), TarnBuild::BUILD()});
}

// A design page gets the design scripts, no head scripts and a marked build title. The tag for the
// page's code is cut out of the finished text, so the application's own code does not run in the
// designer.
std::string ObjectGenerator::PageDesign(TarnObject& page) const {
  std::string html =
      PageText(page, {ChildHtml(page), Css(page), "", DesignJs(page), TarnBuild::BUILD() + DESIGN_MARK});
  return ReplaceAll(html, CODE_JS_TAG, "");
}

std::string ObjectGenerator::PageDesignForm(TarnObject& page, TarnObject& form) const {
  // The form is reached directly and not through JoinChildren, so the controller has to be handed
  // to it here.
  form.SetController(page.Controller());
  // The page's own style sheet (the CSS view's text among it) over this form
  // and the ".css" modules, inside the one style element of the template.
  std::string childcss = Css(form);
  for (const auto& child : page.Children())
    if (EndsWith(child->GetText("src"), ".css")) childcss += child->GetText("script");
  const std::string css = CssOver(page, childcss);
  std::string html =
      PageText(page, {Html(form), css, "", DesignJs(form), TarnBuild::BUILD() + DESIGN_MARK});
  return ReplaceAll(html, CODE_JS_TAG, "");
}

}  // namespace kestrel
