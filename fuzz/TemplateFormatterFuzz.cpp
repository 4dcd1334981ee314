// libFuzzer target: a template and its values. The input is a template, then
// a NUL byte, then the values as a JSON map (anything else is one text value
// `s`). The template is formatted with them, and every value goes through
// every conversion. Template errors are the expected answer to bad input;
// crashes, sanitizer reports, hangs and work beyond the limit's bound count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <string_view>

#include "base/LimitedJson.h"
#include "base/TarnLog.h"
#include "model/template/JFormat.h"

using namespace kestrel;
using Json = TemplateValue::Json;

namespace {

// The log files go to a folder of their own, removed at exit, not to the
// working folder.
struct LogFolder {
  std::filesystem::path path;
  LogFolder() {
    char folder[] = "/tmp/kestrel-fuzz-template-XXXXXX";
    log::SetupOptions opt;
    opt.level = 60;
    if (::mkdtemp(folder)) opt.appDataDir = path = folder;
    log::Setup(opt);
  }
  ~LogFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const LogFolder logs;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view tmpl = input.substr(0, nul);
  const std::string_view rest = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  TemplateVars vars;
  vars.Set("s", "Button1").Set("id", "Button1").Set("l", Json::array({1, "<a>", nullptr}));
  Json values = Json::object();
  try {
    values = ParseLimitedJson<Json>(std::string(rest));
  } catch (const std::exception&) {
    values = Json{{"s", std::string(rest)}};
  }
  if (values.is_object())
    vars.SetAll(values);
  else
    vars.Set("s", values);

  const JFormatter jf;
  FormatWork work;
  work.limit = 1 << 20;
  try {
    const std::string out = jf.format(tmpl, vars, work);
    (void)out;
  } catch (const TemplateError&) {
  }
  // The limit holds: a call stops at the first charge past it, and no one
  // charge is more than a pass's input or one field's output.
  if (work.steps > 2 * work.limit + 2 * size + (2 << 20)) std::abort();

  if (values.is_object()) {
    for (const auto& [k, v] : values.items()) {
      for (char c : std::string_view("hbpjgsranvu")) {
        try {
          jf.convert_field(TemplateValue(v), c, vars);
        } catch (const TemplateError&) {
        }
      }
      // The value as a template (!i), under the same limit.
      TemplateVars own = vars;
      own.Set("_fuzz_value", v);
      FormatWork included;
      included.limit = work.limit;
      try {
        jf.format("{_fuzz_value!i}", own, included);
      } catch (const TemplateError&) {
      }
    }
  }
  return 0;
}
