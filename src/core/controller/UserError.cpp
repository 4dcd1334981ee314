/*
 * Turns a stored exception into words for the user and an entry for the log. ReportUserError logs
 * before it opens the box, because the box is modal and the log entry should not wait for the user
 * to close it. The box takes its words from UserErrorText, which picks them by exception type,
 * while the log entry uses log::DescribeException. EmptyAddressMessage is separate: it only builds
 * a string.
 */
#include "core/controller/UserError.h"

#include <filesystem>

#include <wx/msgdlg.h>

#include "base/TarnLog.h"
#include "core/config/TarnConfig.h"
#include "model/exception/Errors.h"
#include "model/host/Host.h"
#include "model/translator/Translator.h"

namespace kestrel {

// Rethrowing is the way to get at the type behind an exception_ptr; a null one must not be
// rethrown, so it yields an empty text first. The handlers go from specific to general:
// filesystem_error is a std::exception, and placed after that handler it would lose its own
// wording.
std::string UserErrorText(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const TranslatorError& e) {
    std::string text = e.object().empty() ? std::string() : e.object() + ": ";
    text += Translate(e.description());
    if (!e.js_exception().empty()) text += "\n\n" + e.js_exception();
    return text;
  } catch (const Error& e) {
    return e.Text();
  } catch (const std::filesystem::filesystem_error& e) {
    // The paths say which file; code().message() what went wrong with it.
    std::string text = e.code().message();
    if (!e.path1().empty()) text = e.path1().string() + ": " + text;
    return text;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return log::DescribeException(error);
  }
}

void LogUserError(const std::exception_ptr& error) {
  log::GetLogger("root").Log(log::Level::Error, "An exception has occurred!", log::DescribeException(error));
}

void ShowUserError(wxWindow* parent, const std::exception_ptr& error) {
  wxMessageDialog box(parent, wxString::FromUTF8(UserErrorText(error)), wxString::FromUTF8(Translate("Kestrel")),
                      wxOK | wxICON_ERROR | wxCENTRE);
  box.ShowModal();
}

void ReportUserError(wxWindow* parent, const std::exception_ptr& error) {
  LogUserError(error);
  ShowUserError(parent, error);
}

std::string EmptyAddressMessage(const std::string& key) {
  const std::string file = TarnConfig::StoreFile();
  std::string text = Translate(
      "No address is set for this page: the setting \"{key}\" is empty.\n\nWith Kestrel closed, add the line "
      "{key}=<address> to the settings file {file}.");
  // The search goes on behind the inserted key, so a key that itself contained "{key}" could not
  // loop forever. With "helpWiki" put in at position 50, the next search starts at 58. The
  // placeholders are filled after Translate, which therefore looks up one fixed sentence for all
  // keys.
  for (auto at = text.find("{key}"); at != std::string::npos; at = text.find("{key}", at + key.size()))
    text.replace(at, 5, key);
  if (auto at = text.find("{file}"); at != std::string::npos) text.replace(at, 6, file.empty() ? "(none)" : file);
  return text;
}

}  // namespace kestrel
