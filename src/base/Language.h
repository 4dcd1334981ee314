// Choosing the interface language from locale names, without the toolkit.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/TarnBuild.h"

namespace kestrel {

// An environment variable that is set but empty counts as unset.
std::optional<std::string> NonEmptyEnv(const EnvLookup& env, const std::string& name);

// The gettext language list: the first of LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG that is set, split at ":", each name followed by its more general forms
// (without codeset, without modifier, without country), duplicates dropped.
std::vector<std::string> GettextLanguages(const EnvLookup& env);

// The first entry of GettextLanguages for which `has` answers true.
std::optional<std::string> ChooseCatalogLanguage(const EnvLookup& env,
                                                 const std::function<bool(const std::string&)>& has);

// A locale name cut at the first "_", "." or "@": "ast_ES" gives "ast".
std::string LanguagePart(const std::string& locale);

}  // namespace kestrel
