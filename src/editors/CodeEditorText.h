// The text rules of the code views that need no window: comment markers,
// handler stubs, the go-to-line entry, ESLint rules and file kinds.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrel::codetext {

using Json = nlohmann::ordered_json;

// "'" for BASIC, "//" for every other language.
std::string CommentMarker(const std::string& language);
// Every line gets the marker at column 0, blank lines too.
std::string CommentLines(const std::string& text, const std::string& marker);
// A line whose first non-blank characters are the marker loses it; what
// stands before and after it stays.
std::string UncommentLines(const std::string& text, const std::string& marker);

// The value names a handler of `property` on the object `id`: the id, any
// one character, the property's name, then "()".
bool IsHandlerRequest(const std::string& value, const std::string& id, const std::string& property);
// The name equals (case ignored) the signature's first symbol or its first
// two symbols written together.
bool SignatureMatches(const std::string& name, const std::string& signature);
// The name a new handler gets: the page's id before "_" becomes "window_",
// the page's id alone "window"; JavaScript writes every "_" as ".".
std::string StubName(std::string name, const std::string& pageId, const std::string& language);
// The text appended for a new handler (a line break first, then three lines).
std::string HandlerStub(const std::string& name, const std::vector<std::string>& params, const std::string& language);

// A 1-based line entry made of decimal digits only; nothing otherwise.
std::optional<long> ParseLineNumber(const std::string& entry);

// The ESLint configuration of the page's rules: null for none. An invalid
// JSON text gives nothing and the parser's message in `error`.
std::optional<Json> EslintConfig(const std::string& rules, std::string* error);

// The first `count` characters (not bytes) of a UTF-8 text.
std::string FirstChars(const std::string& text, std::size_t count);

// Extension from the last full stop of the file name, compared as written.
std::string Extension(const std::string& fileName);
bool IsPreviewImage(const std::string& src);
bool IsDroppableText(const std::string& fileName);

}  // namespace kestrel::codetext
