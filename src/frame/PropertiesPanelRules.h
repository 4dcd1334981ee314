// The property grid's conversions and checks that need no grid: the id check,
// the colour and path conversions, the language of a linked file, the entries
// of the events row and the links the help panel may open.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <wx/colour.h>

#include "model/object/TarnObject.h"

namespace kestrel::props {

// Why a new id is refused: the message box's text and title (translated).
struct IdProblem {
  std::string message;
  std::string title;
};

// The first test the new id fails, in order: taken, blank or dash, first
// letter (of any script), identifier pattern over the whole text, BASIC
// keyword. Nothing when it passes.
std::optional<IdProblem> CheckNewId(const std::string& id, const std::set<std::string>& taken);

// The stored colour text as a colour; an unset colour when it cannot be read.
wxColour ColourFromText(const std::string& text);
// A colour as stored: "rgb(r, g, b)", or "rgba(r, g, b, a)" when not opaque;
// empty for an unset colour.
std::string ColourToText(const wxColour& colour);

// True when `path` lies inside `folder` (both absolute), compared by path
// components, so that "Shop.kestrel2/x" is not inside "Shop.kestrel".
bool InsideFolder(const std::string& path, const std::string& folder);
// `path` made absolute against `folder` (lexically, without the working folder).
std::string AbsoluteIn(const std::string& path, const std::string& folder);

// What a file or image row shows for a stored path: empty when the trimmed
// text equals `nullValue`, else the path made absolute against the project
// folder (an empty text stays empty).
std::string FileRowValue(const std::string& stored, const std::string& projectDir, const Json& nullValue);
// What a file or image row writes for the text it holds: "data:" texts as they
// stand, empty as the null value, "none" as empty, a path inside the project
// folder relative to it, any other absolute; with "/" separators.
std::string FileWriteBack(const std::string& text, const std::string& projectDir, const Json& nullValue);

// The language of a linked code file by its path: "BASIC", "JavaScript",
// "PHP" or "Other".
std::string LanguageOfPath(const std::string& path);

// "." when the object's language (else its parent's) is JavaScript, else "_".
std::string EventSeparator(const TarnObject& object);
// The events row's entry for event `event`: "event: Id_event()" when
// `functions` declares that handler, else the event name alone.
std::string EventEntry(const std::string& event, const std::string& id, const std::string& separator,
                       const std::vector<std::string>& functions);
// The event name of an entry (the text before its first ":").
std::string EventOfEntry(const std::string& entry);

// The object whose code governs `object`: itself when it is a code module,
// page or form, else its nearest such ancestor; null when none.
TarnObjectPtr GoverningCode(const TarnObjectPtr& object);

// Whether the help panel may hand a link to the browser: http, https and
// mailto addresses, and file addresses of files inside `installDir`.
bool LinkMayOpen(const std::string& url, const std::string& installDir);

}  // namespace kestrel::props
