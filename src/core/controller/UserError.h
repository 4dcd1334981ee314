// What the user is told of a command that failed: the failing object, what
// failed and the error's own text, in a message box; the log gets the details.
#pragma once
#include <exception>
#include <string>

class wxWindow;

namespace kestrel {

// The text shown for `error`. A failed translation names its object and the
// translator's messages ("Form1: ... \n\nLine 3: Expected a value ...").
std::string UserErrorText(const std::exception_ptr& error);

// Logs "An exception has occurred!" with the error at ERROR.
void LogUserError(const std::exception_ptr& error);

// Shows UserErrorText in a modal message box on `parent` (no log line).
void ShowUserError(wxWindow* parent, const std::exception_ptr& error);

// Both: the log line, then the box.
void ReportUserError(wxWindow* parent, const std::exception_ptr& error);

// What a command whose address setting (`key`, such as "helpWiki") is empty
// tells the user: which setting and where it is set. No dialog edits these
// addresses; they live in the settings file.
std::string EmptyAddressMessage(const std::string& key);

}  // namespace kestrel
