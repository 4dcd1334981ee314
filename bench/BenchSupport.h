// What the benchmarks share: milliseconds of a duration, a host that prints
// message boxes, the project they work on, and the result line that
// bench/run-all.sh collects.
#pragma once
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "base/StrFormat.h"
#include "model/object/TarnObject.h"

namespace kestrel::bench {

inline double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The one line of a bench's outcome: "RESULT " and a JSON object.
inline void PrintResult(const std::string& bench, const std::string& reference, const std::string& figure, double ratio,
                        const std::string& goal, bool met) {
  const Json line{{"bench", bench}, {"reference", reference}, {"figure", figure},
                  {"ratio", ratio}, {"goal", goal},           {"met", met}};
  std::cout << "RESULT " << line.dump() << std::endl;
}

// printf into a string.
template <class... Args>
std::string Printf(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// Message boxes go to standard error, answered OK.
class QuietHost : public IHost {
 public:
  int MessageBox(const std::string& text, const std::string&, int) override {
    std::cerr << "message box: " << text << "\n";
    return ANSWER_OK;
  }
};

inline TarnObjectPtr Make(const Palette& palette, const std::string& type, Json values) {
  auto cls = palette.Find(type);
  if (!cls) throw std::runtime_error("the toolbox has no " + type);
  auto o = TarnObject::Create(cls);
  for (auto it = values.begin(); it != values.end(); ++it) o->StoreValue(it.key(), it.value());
  return o;
}

// `forms` forms of `widgets` widgets each, every form with the BASIC onclick
// handlers of its buttons; the project file is named `folder`/Bench.project.
inline TarnObjectPtr MakeProject(const Palette& palette, const std::string& folder, int forms = 100, int widgets = 20) {
  auto project = Make(palette, "Project", {{"filename", folder + "/Bench.project"}});
  auto page = Make(palette, "Page", {{"id", "Bench"}, {"title", "Bench"}, {"language", "BASIC"}});
  project->append_child(page);
  const char* types[] = {"Button", "Label", "TextBox", "Button_jqm14"};
  for (int f = 1; f <= forms; ++f) {
    std::string formId = "Form" + std::to_string(f), script;
    auto form = Make(palette, "Form", {{"id", formId}, {"language", "BASIC"}});
    for (int w = 1; w <= widgets; ++w) {
      std::string type = types[w % 4];
      std::string id = Fmt("W{}_{}", f, w);
      form->append_child(Make(palette, type, {{"id", id}, {"left", 10}, {"top", 30 * w}, {"value", id}}));
      if (type == "Button" || type == "Button_jqm14")
        script += Fmt("Function {}_onclick()\n  Dim n\n  n = {} * 2\n  MsgBox \"clicked \" & n\nEnd Function\n", id, w);
    }
    form->StoreValue("script", script);
    page->append_child(form);
  }
  return project;
}

}  // namespace kestrel::bench
