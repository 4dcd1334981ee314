// The interface language: chosen before the settings exist (the stored
// "language" entry, then the environment's gettext rule), and the toolkit
// locale chosen once the settings are loaded.
#pragma once
#include <optional>
#include <string>

#include "base/TarnBuild.h"

namespace kestrel {

// The "language" text entry of the configuration store ("" when none).
std::string ReadStoredLanguage();

struct I18nResult {
  int language;                          // toolkit language identifier for the locale step
  std::optional<std::string> catalogue;  // the language whose "kestrel" catalogue was installed
};

// Sets LANGUAGE from a non-empty stored language, installs the "kestrel"
// catalogue from localeDir by the gettext rule and the toolkit translator.
I18nResult i18n(const std::string& storedLanguage, const std::string& localeDir, const EnvLookup& env);

// The toolkit language of the locale: the setting when the toolkit knows it,
// else `fromI18n` (the default standing for `systemLanguage`); a name with a
// country is reduced to its language when the toolkit knows that.
int ChooseLocaleLanguage(int fromI18n, const std::string& setting, int systemLanguage);

// Moves the messages category from the plain C locale to C.UTF-8: gettext
// ignores LANGUAGE in the C locale, and GTK's own texts (stock buttons, the
// file chooser) come through gettext. Other locales are left as they are.
void LetGettextFollowLanguage();

}  // namespace kestrel
