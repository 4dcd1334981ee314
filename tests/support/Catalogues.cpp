/*
 * Turns gettext catalogues into lists of entries that tests can compare. ReadPo goes through the
 * text line by line and remembers which string it is in, so that continuation lines join the right
 * one. ReadMo has msgunfmt turn a compiled catalogue back into text and hands that to ReadPo.
 */
#include "Catalogues.h"

#include <stdexcept>

#include "TestSupport.h"
#include "platform/ChildProcess.h"

namespace kestrel::test {

namespace {

// The text of the first "..." of `line` at or after `from`, escapes read.
std::string Quoted(const std::string& line, std::size_t from) {
  std::string out;
  const std::size_t open = line.find('"', from);
  if (open == std::string::npos) return out;
  for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
    // A backslash that ends the line has nothing to escape and is kept. Otherwise the next
    // character is taken, so \" does not end the string.
    if (line[i] != '\\' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    const char c = line[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

}  // namespace

std::vector<PoEntry> ReadPo(const std::string& text) {
  std::vector<PoEntry> entries;
  enum { NONE, ID, PLURAL, STR, OTHER_STR } in = NONE;
  PoEntry current;
  bool obsolete = false;
  // Both a blank line and the next msgid end an entry; a second call in a row adds nothing,
  // because the state is NONE by then.
  auto finish = [&] {
    if (in != NONE && !current.msgid.empty() && !obsolete) entries.push_back(current);
    current = {};
    in = NONE;
  };
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("msgid ", 0) == 0) {
      finish();
      obsolete = false;
      current.msgid = Quoted(line, 6);
      in = ID;
    } else if (line.rfind("#~ msgid ", 0) == 0) {
      finish();
      obsolete = true;
    } else if (line.rfind("msgid_plural ", 0) == 0) {
      in = PLURAL;
    } else if (line.rfind("msgstr ", 0) == 0 || line.rfind("msgstr[0] ", 0) == 0) {
      // Offset 6 serves both forms, as Quoted skips ahead to the first quote, past any "[0]".
      current.msgstr = Quoted(line, 6);
      in = STR;
    } else if (line.rfind("msgstr[", 0) == 0) {
      in = OTHER_STR;
    } else if (!line.empty() && line[0] == '"') {
      if (in == ID)
        current.msgid += Quoted(line, 0);
      else if (in == STR)
        current.msgstr += Quoted(line, 0);
    } else if (line.empty()) {
      finish();
    }
    if (end == text.size()) break;
  }
  finish();
  return entries;
}

std::filesystem::path TemplateFile() { return InstallTree().parent_path() / "locale" / "kestrel.pot"; }

std::vector<PoEntry> ReadMo(const std::filesystem::path& mo) {
  ChildOptions o;
  o.argv = {"msgunfmt", "--no-wrap", mo.string()};
  auto child = ChildProcess::Spawn(o);
  // Read to the end before waiting: a child blocked on a full pipe would never exit.
  std::string text = child->ReadAll();
  if (child->Wait() != 0) throw std::runtime_error("msgunfmt failed on " + mo.string());
  return ReadPo(text);
}

}  // namespace kestrel::test
