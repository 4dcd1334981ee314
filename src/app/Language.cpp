/*
 * Settles the interface language in two stages. i18n picks a catalogue from the stored language or
 * the environment and installs it; the other functions then serve the toolkit locale. Both stages
 * work on process-wide state: the LANGUAGE variable, the global wxTranslations object and the C
 * library's messages category.
 */
#include "app/Language.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <wx/intl.h>
#include <wx/translation.h>

#include "base/Language.h"
#include "base/TarnLog.h"
#include "core/config/TarnConfig.h"
#include "core/dialogs/WxHost.h"

namespace fs = std::filesystem;

namespace kestrel {

std::string ReadStoredLanguage() {
  try {
    TarnConfig store;
    return store.Read("language");
  } catch (const std::exception& e) {
    // A failed read ends as an empty string, which i18n takes as no stored language, so the
    // environment decides.
    log::GetLogger("Kestrel").Warning(std::string("Could not read the stored language: ") + e.what());
    return {};
  }
}

I18nResult i18n(const std::string& storedLanguage, const std::string& localeDir, const EnvLookup& env) {
  EnvLookup lookup = env;
  if (!storedLanguage.empty()) {
    ::setenv("LANGUAGE", storedLanguage.c_str(), 1);
    // The stored language must also override the caller's lookup, which need not read the process
    // environment; other names still go to env.
    lookup = [env, storedLanguage](const std::string& name) -> std::optional<std::string> {
      if (name == "LANGUAGE") return storedLanguage;
      return env(name);
    };
  }
  I18nResult result{wxLANGUAGE_DEFAULT, std::nullopt};
  // Windows and macOS consult their own language lists here; on Linux the
  // gettext rule below is the whole choice.
  result.catalogue = ChooseCatalogLanguage(lookup, [&](const std::string& lang) {
    // With the error code, a file system error counts as no catalogue instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(fs::path(localeDir) / lang / "LC_MESSAGES" / "kestrel.mo", ec);
  });

  auto* translations = wxTranslations::Get();
  if (!translations) {
    // wxTranslations::Set takes ownership, so nothing here deletes the object.
    translations = new wxTranslations;
    wxTranslations::Set(translations);
  }
  // The folder must be registered before AddCatalog, which searches the known prefixes when
  // called.
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(localeDir));
  // Without a catalogue our texts stay in English; the toolkit's own then
  // follow its usual choice.
  if (result.catalogue) {
    translations->SetLanguage(wxString::FromUTF8(*result.catalogue));
    translations->AddCatalog("kestrel");
  }
  InstallWxTranslator();
  return result;
}

int ChooseLocaleLanguage(int fromI18n, const std::string& setting, int systemLanguage) {
  int lang = fromI18n;
  if (!setting.empty())
    if (const wxLanguageInfo* info = wxLocale::FindLanguageInfo(wxString::FromUTF8(setting))) lang = info->Language;
  const wxLanguageInfo* described = wxLocale::GetLanguageInfo(lang == wxLANGUAGE_DEFAULT ? systemLanguage : lang);
  if (described) {
    std::string canonical = described->CanonicalName.utf8_string();
    std::string shorter = LanguagePart(canonical);
    // When nothing is shortened, lang stays as it was, possibly still wxLANGUAGE_DEFAULT. A
    // setting of "de_AT" shortened to "de" gives plain German.
    if (shorter != canonical)
      if (const wxLanguageInfo* info = wxLocale::FindLanguageInfo(wxString::FromUTF8(shorter))) lang = info->Language;
  }
  return lang;
}

void LetGettextFollowLanguage() {
#ifdef LC_MESSAGES
  // A null locale only queries the current name. If the system lacks C.UTF-8, the later call fails
  // and changes nothing.
  const char* now = std::setlocale(LC_MESSAGES, nullptr);
  if (now && (std::strcmp(now, "C") == 0 || std::strcmp(now, "POSIX") == 0)) std::setlocale(LC_MESSAGES, "C.UTF-8");
#endif
}

}  // namespace kestrel
