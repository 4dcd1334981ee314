/*
 * Builds an ordered list of language names from an environment lookup the caller passes in, then
 * offers them one by one to the caller's test until one is accepted. Earlier names win, so the
 * order of the list is the user's preference. No state is kept, and an environment that names no
 * language gives an empty list and no choice.
 */
#include "base/Language.h"

#include <algorithm>

namespace kestrel {

std::optional<std::string> NonEmptyEnv(const EnvLookup& env, const std::string& name) {
  auto v = env(name);
  if (!v || v->empty()) return std::nullopt;
  return v;
}

namespace {
// "ll_CC.codeset@modifier" and its general forms, most specific first.
std::vector<std::string> Forms(const std::string& name) {
  // "de_AT.UTF-8@euro" gives itself, "de_AT@euro", "de_AT" and "de". A plain "de" gives the same
  // text four times; GettextLanguages drops the repeats.
  std::vector<std::string> out{name};
  auto at = name.find('@');
  std::string mod = at == std::string::npos ? "" : name.substr(at);
  // Without "@" the position is npos and substr keeps the whole name; the codeset cut below relies
  // on the same.
  std::string base = name.substr(0, at);
  auto dot = base.find('.');
  std::string noCodeset = base.substr(0, dot);
  out.push_back(noCodeset + mod);
  out.push_back(noCodeset);
  out.push_back(LanguagePart(name));
  return out;
}
}  // namespace

std::vector<std::string> GettextLanguages(const EnvLookup& env) {
  std::optional<std::string> value;
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    if ((value = NonEmptyEnv(env, var))) break;
  std::vector<std::string> out;
  if (!value) return out;
  size_t start = 0;
  // The start may equal the size after a trailing colon: "de:" ends with an empty item, which is
  // skipped.
  while (start <= value->size()) {
    auto colon = value->find(':', start);
    std::string item = value->substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!item.empty())
      for (auto& f : Forms(item))
        if (!f.empty() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return out;
}

std::optional<std::string> ChooseCatalogLanguage(const EnvLookup& env,
                                                 const std::function<bool(const std::string&)>& has) {
  for (const auto& lang : GettextLanguages(env))
    if (has(lang)) return lang;
  return std::nullopt;
}

std::string LanguagePart(const std::string& locale) { return locale.substr(0, locale.find_first_of("_.@")); }

}  // namespace kestrel
