/*
 * Parses a version such as "1.2b3.post4.dev5" into a canonical text and a key of three number
 * lists: release, pre-release and post/dev. ReadNumbers and ReadTagged move a shared position
 * forward, and Parse refuses the string if characters remain at the end. Marker numbers in the
 * lists make a plain element-by-element comparison give the version order.
 */
#include "base/Version.h"

#include <cctype>

namespace kestrel {

namespace {

// Reads "N(.N)*" at pos; refuses a segment with a leading zero.
bool ReadNumbers(std::string_view s, size_t& pos, std::vector<long>& out, bool needTwo) {
  for (;;) {
    size_t start = pos;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
    // Nine digits fit a 32-bit long, so stol cannot overflow.
    if (pos == start || pos - start > 9) return false;
    if (pos - start > 1 && s[start] == '0') return false;
    out.push_back(std::stol(std::string(s.substr(start, pos - start))));
    // The dot is consumed only before a digit, so in "1.0.dev3" the ".dev3" is left for
    // ReadTagged.
    if (pos + 1 < s.size() && s[pos] == '.' && std::isdigit(static_cast<unsigned char>(s[pos + 1]))) {
      ++pos;
      continue;
    }
    return !needTwo || out.size() >= 2;
  }
}

bool ReadTagged(std::string_view s, size_t& pos, std::string_view tag, long& value) {
  if (s.substr(pos, tag.size()) != tag) return false;
  size_t p = pos + tag.size();
  std::vector<long> n;
  size_t start = p;
  while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
  if (p == start || p - start > 9 || (p - start > 1 && s[start] == '0')) return false;
  value = std::stol(std::string(s.substr(start, p - start)));
  // Moved only on success; after a malformed tag the leftover text makes Parse fail.
  pos = p;
  return true;
}

}  // namespace

std::optional<NormalizedVersion> NormalizedVersion::Parse(std::string_view s) {
  size_t pos = 0;
  std::vector<long> release;
  if (!ReadNumbers(s, pos, release, true)) return std::nullopt;
  // A first segment this large is a date, not a release number.
  if (release.front() > 1980) return std::nullopt;
  while (release.size() > 2 && release.back() == 0) release.pop_back();

  // Pre-release: a < b < c == rc < final.
  std::vector<long> pre{3};
  auto startsWith = [&](std::string_view t) { return s.substr(pos, t.size()) == t; };
  long kind = -1;
  std::string preTag;
  for (auto [tag, k] : {std::pair<std::string_view, long>{"rc", 2}, {"a", 0}, {"b", 1}, {"c", 2}}) {
    if (startsWith(tag)) {
      kind = k, preTag = tag, pos += tag.size();
      break;
    }
  }
  if (kind >= 0) {
    // The kind leads the list: "b2" gives {1, 2}, which sorts below the {3} of a final release.
    pre = {kind};
    if (!ReadNumbers(s, pos, pre, false)) return std::nullopt;
    // "1.0a1.0" is "1.0a1".
    while (pre.size() > 2 && pre.back() == 0) pre.pop_back();
  }

  // dev alone < none < post.dev < post
  long post = -1, dev = -1;
  if (ReadTagged(s, pos, ".post", post)) {
  }
  if (ReadTagged(s, pos, ".dev", dev)) {
  }
  if (pos != s.size()) return std::nullopt;
  // Examples in rising order: ".dev3" {0, 3}, neither {1}, ".post2.dev3" {1, 2, 2, 0, 3}, ".post2"
  // {1, 2, 2, 1}. A list sorts before its own extensions, which puts {1} below the post releases.
  std::vector<long> postdev;
  if (post < 0 && dev < 0)
    postdev = {1};
  else if (post < 0)
    postdev = {0, dev};
  else if (dev < 0)
    postdev = {1, 2, post, 1};
  else
    postdev = {1, 2, post, 0, dev};

  NormalizedVersion v;
  auto join = [](const std::vector<long>& numbers, size_t from) {
    std::string out;
    for (size_t i = from; i < numbers.size(); ++i) out += (i > from ? "." : "") + std::to_string(numbers[i]);
    return out;
  };
  // Built from the trimmed lists, so "1.2.0" reads "1.2". The tag keeps its spelling: "c1" and
  // "rc1" differ in text but share a key.
  v.text_ = join(release, 0);
  if (kind >= 0) v.text_ += preTag + join(pre, 1);
  if (post >= 0) v.text_ += ".post" + std::to_string(post);
  if (dev >= 0) v.text_ += ".dev" + std::to_string(dev);
  v.key_ = {release, pre, postdev};
  return v;
}

}  // namespace kestrel
