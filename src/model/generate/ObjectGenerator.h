// The share of the application each project object makes from the templates
// of its class, and the page's assembly of "index.html", "code.js" and the
// design pages. These are the objects' generation operations (_html, _css,
// _codejs, _reqfiles, ...), kept here beside the generator; every result is
// computed afresh at each call, children included, except the texts of
// unchanged forms when a FormOutputCache is given.
//
// Only _codejs changes an object: it keeps the translation cache
// (cached_js, cached_js_script_hash, the MD5 of the script) and posts status
// texts through the object's controller link.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "model/generate/CodeTranslator.h"
#include "model/host/Host.h"
#include "model/object/TarnObject.h"

namespace kestrel {

// A page that cannot be generated (its build counter is no whole number).
class GenerateError : public Error {
 public:
  using Error::Error;
};

// The exact tag the page template loads the code with; design pages drop it.
inline constexpr const char* CODE_JS_TAG = "<script src='code.js'></script>";
// What design generations append to the build title.
inline constexpr const char* DESIGN_MARK = "$dgnr";

// What the run generations made of each form, kept from one generation to
// the next: a form whose subtree, ancestors' values and classes are as they
// were gives the texts it gave before (no template is expanded, no status
// text posted). Owned by the application generator.
class FormOutputCache {
 public:
  // Forgets the forms that are gone.
  void Prune();
  void Clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

 private:
  friend class ObjectGenerator;
  struct Entry {
    std::weak_ptr<TarnObject> form;
    std::uint64_t subtree = 0, attributes = 0;
    std::shared_ptr<const std::string> context;
    std::optional<std::string> html, css, headjs, js, codejs;
    std::optional<std::vector<std::string>> reqfiles;
  };
  std::unordered_map<const TarnObject*, Entry> entries_;
};

// Translations sent ahead of CodeJs, several requests in flight, while the
// thread that started them goes on. Only Finish (on that thread) stores the
// results in the objects' caches; going away without it waits for the
// requests and stores nothing.
class PendingTranslations {
 public:
  PendingTranslations() = default;
  PendingTranslations(const PendingTranslations&) = delete;
  PendingTranslations& operator=(const PendingTranslations&) = delete;
  ~PendingTranslations();
  // Waits for every request; fills the caches of the objects translated.
  void Finish();

 private:
  friend class ObjectGenerator;
  struct Job {
    TarnObjectPtr object;
    std::string id, code, hash;  // read on the thread that made the job
    std::optional<std::string> js;
  };
  void Wait();
  std::vector<Job> jobs_;
  std::thread lead_;
};

class ObjectGenerator {
 public:
  // `host` receives the transform's warnings; `projectDir` is the folder
  // linked code folders are read from (empty: the current folder).
  ObjectGenerator(std::shared_ptr<ICodeTranslator> translator, IHost* host, std::string projectDir = {});

  // ---- every object (the page and the project answer their own forms)
  std::string Html(TarnObject& o) const;
  std::string Css(TarnObject& o) const;
  // `o`'s CSS template over the given children's CSS.
  std::string CssOver(TarnObject& o, const std::string& childcss) const;
  std::string HeadJs(TarnObject& o) const;
  std::string Js(TarnObject& o) const;
  std::string DesignJs(TarnObject& o) const;
  std::string RawJs(TarnObject& o) const;
  // Throws TranslatorError (the cache stays as it was for this object).
  std::string CodeJs(TarnObject& o) const;
  std::vector<std::string> ReqFiles(TarnObject& o) const;
  // Starts translating the BASIC code of the subtree that CodeJs would
  // translate; once finished, those objects' caches hold it and CodeJs finds
  // it there. A failure fills nothing: CodeJs meets it in its turn. Null
  // when there is nothing to send ahead or the translator cannot.
  std::unique_ptr<PendingTranslations> TranslateAhead(TarnObject& root, const TarnObjectPtr& project) const;
  // Finish of the translations sent ahead. A form's new translation changes
  // only its code text: its other texts kept in the form cache stay valid.
  void FinishTranslations(PendingTranslations& pending) const;

  std::string ChildHtml(TarnObject& o) const;
  std::string ChildCss(TarnObject& o) const;
  std::string ChildHeadJs(TarnObject& o) const;
  std::string ChildCodeJs(TarnObject& o) const;
  std::string ChildJs(TarnObject& o) const;
  std::string ChildDesignJs(TarnObject& o) const;
  std::string ChildRawJs(TarnObject& o) const;
  std::vector<std::string> ChildReqFiles(TarnObject& o) const;

  // Forms' texts are kept in and taken from `cache` (null: none).
  void UseFormCache(FormOutputCache* cache) { cache_ = cache; }
  // Only forms' required files are kept in and taken from `cache`, when no
  // form cache is given: they are the same in run and design generations.
  void UseReqFilesCache(FormOutputCache* cache) { reqFilesCache_ = cache; }

  // ---- the page
  std::string PageCodeJs(TarnObject& page) const;
  std::string PageHtml(TarnObject& page) const;
  std::string PageDesign(TarnObject& page) const;
  std::string PageDesignForm(TarnObject& page, TarnObject& form) const;
  std::string DbHeaders(const TarnObject& page) const;
  std::string ReqHeaders(TarnObject& page) const;
  bool JqmInUse(const TarnObject& page) const;
  bool BasicInUse(const TarnObject& page) const;

  // The script loader of the map service: its "/maps/api/js" address gets a
  // script tag like a ".js" file.
  static const std::string& MapsLoaderUrl();
  // "YYYY-MM-DD HH:MM:SS" and ".ffffff" unless the microseconds are zero.
  static std::string LocalTimestamp();
  // Python-style strip of blanks, tabs, line ends.
  static std::string Trim(std::string_view text);
  // The page's build counter; GenerateError when it is no whole number.
  static long long BuildCounter(const TarnObject& page);

 private:
  std::string ObjectCodeJs(TarnObject& o) const;
  std::string OwnHeadJs(TarnObject& o) const;
  std::vector<std::string> OwnReqFiles(TarnObject& o) const;
  // The object's own required files, its templates expanded over its values.
  std::vector<std::string> FormattedReqFiles(TarnObject& o) const;
  std::string ObjectHtml(TarnObject& o) const;
  std::string Expand(TarnObject& o, const char* templ, TemplateVars vars) const;
  struct PageParts;
  std::string PageText(TarnObject& page, const PageParts& parts) const;
  std::string JoinChildren(TarnObject& o, std::string (ObjectGenerator::*op)(TarnObject&) const) const;
  void Status(TarnObject& o, const std::string& text) const;
  // The cache entry of a form, emptied when anything it was made of changed;
  // null for other objects, without a cache, or for a form with linked files.
  FormOutputCache::Entry* FormEntry(TarnObject& o) const;
  FormOutputCache::Entry* FormEntry(TarnObject& o, FormOutputCache* cache) const;
  std::shared_ptr<const std::string> Context(const TarnObject& form, const FormOutputCache* cache) const;

  std::shared_ptr<ICodeTranslator> translator_;
  IHost* host_;
  std::string projectDir_;
  FormOutputCache* cache_ = nullptr;
  FormOutputCache* reqFilesCache_ = nullptr;
  // The ancestors' values as last read, while no value changed anywhere.
  mutable const TarnObject* contextOf_ = nullptr;
  mutable std::uint64_t contextRevision_ = 0;
  mutable std::shared_ptr<const std::string> context_;
};

}  // namespace kestrel
