// Message catalogues as the tests read them: the entries of a PO text (a
// template written by xgettext or a compiled catalogue turned back by
// msgunfmt), and the build's template.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::test {

struct PoEntry {
  std::string msgid;
  std::string msgstr;  // of a plural, the first form
};

// The entries of a PO text, strings joined and escapes read; the header
// (empty msgid) is left out.
std::vector<PoEntry> ReadPo(const std::string& text);

// build/locale/kestrel.pot, which the catalogues target makes.
std::filesystem::path TemplateFile();

// The entries of a compiled catalogue (.mo), through msgunfmt.
std::vector<PoEntry> ReadMo(const std::filesystem::path& mo);

}  // namespace kestrel::test
