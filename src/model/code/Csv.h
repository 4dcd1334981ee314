// Comma-separated values in the common dialect: fields separated by commas,
// a field may be enclosed in double quotes (then it may hold commas and line
// ends), a doubled double quote inside such a field stands for one. Fields are
// taken as they stand; a blank line is a row without fields.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

using CsvRow = std::vector<std::string>;

std::vector<CsvRow> ParseCsv(std::string_view text);

}  // namespace kestrel
