// A shipped SQLite database as a script: the application's start-up hands
// the database's schema and rows to the runtime's SQLImport. The file is
// opened read-only; nothing of it is ever run.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "model/host/Host.h"

namespace kestrel {

// The prefix the generator passes, and the suffix.
inline constexpr const char* SQL_IMPORT_PREFIX = "Tarn.preMainFunctions.push(function() {SQLImport";
inline constexpr const char* SQL_IMPORT_SUFFIX = "})";

// prefix "(" record [", " options] ")" suffix ";". A database that cannot be
// read gives the record gathered so far (after a message box); a value the
// record cannot hold (binary data) gives the empty text (after a message box).
std::string sqlite2json(const std::string& databasePath, const std::string& prefix, const std::string& suffix,
                        const std::string& options, IHost* host);

// JSON text with ", " and ": " separators and every character outside 32..126
// as a lower-case \u escape; throws std::invalid_argument for a text that is not UTF-8.
std::string AsciiJson(const nlohmann::ordered_json& value);

}  // namespace kestrel
