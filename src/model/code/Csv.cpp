#include "model/code/Csv.h"

namespace kestrel {

std::vector<CsvRow> ParseCsv(std::string_view text) {
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string field;
  bool quoted = false;   // inside a quoted part
  bool inField = false;  // the current field has begun (text or quotes seen)
  auto endField = [&] {
    row.push_back(std::move(field));
    field.clear();
    inField = false;
  };
  auto endRow = [&] {
    if (inField || !row.empty()) endField();
    rows.push_back(std::move(row));
    row.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field.push_back('"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field.push_back(c);
      }
      continue;
    }
    if (c == '"' && !inField) {
      quoted = true;
      inField = true;
    } else if (c == ',') {
      endField();  // the row is no longer empty, so a last empty field still counts
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRow();
    } else {
      field.push_back(c);
      inField = true;
    }
  }
  if (inField || !row.empty()) endRow();
  return rows;
}

}  // namespace kestrel
