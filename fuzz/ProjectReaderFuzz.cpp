// libFuzzer target: a project file of any content is opened (External
// children, external properties, migrations, linked files), saved into a
// scratch folder and opened again. Only crashes and sanitizer reports count;
// refusals by exception are the expected answer to bad input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/TarnLog.h"
#include "model/project/Persist.h"
#include "model/project/ProjectLoader.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {

class QuietHost : public IHost {
 public:
  // Answers no to every question without waiting, so an input that raises one cannot stall the
  // run.
  int MessageBox(const std::string&, const std::string&, int) override { return ANSWER_NO; }
};

// The base is looked up by name at once, so it has to be in the palette before the class built on
// it.
void Add(Palette& p, const std::string& name, const std::string& base, Json attrs) {
  attrs["_type"] = name;
  p.Add(PaletteClass::Make(name, {p.Find(base)}, std::move(attrs)));
}

// Entries with a leading underscore describe the property of the same name. The "{id}.manifest"
// and "{id}.code" patterns fit the Shop.manifest and Sub.code files that Scratch writes.
Palette MakePalette() {
  Palette p = Palette::WithBuiltins();
  Add(p, "Project", "TarnProject", {{"filename", ""}, {"version", 10}});
  Add(p, "Page", "TarnPage",
      {{"theme", ""},
       {"manifest", ""},
       {"_manifest", {{"external", {"{id}.manifest"}}}},
       {"settings", Json::object()},
       {"_settings", {{"type", "json"}, {"external", {"{id}.json"}}}},
       {"picture", ""},
       {"_picture", {{"type", "image"}}}});
  Add(p, "Form", "TarnForm",
      {{"width", 320},
       {"height", 480},
       {"scrolling", false},
       {"scrollheight", 0},
       {"_scrollheight", {{"type", "int"}}}});
  Add(p, "Code", "TarnCode", {{"language", "BASIC"}, {"src", ""}, {"_external", "{id}.code"}});
  for (const char* n : {"Label", "Button", "Grid", "Generic", "Container", "TitleBar", "Slider_jqm", "Button_jqm14",
                        "HeaderBar_jqm14", "Slider_jqm14", "RadioButton_jqm14"})
    Add(p, n, "TarnWidget", {{"height", ""}, {"theme", ""}, {"hidden", ""}});
  return p;
}

// Holds the input, its companion files, the saved output and the logs under one folder; the
// process id in its name keeps parallel fuzzing processes apart.
struct Scratch {
  fs::path root;
  Scratch() {
    root = fs::temp_directory_path() / ("kestrel-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(root / "in/lib");
    std::ofstream(root / "in/Sub.code") << R"({"!type": "Code", "id": "Sub", "children": []})";
    std::ofstream(root / "in/Shop.manifest") << "lib/a.js";
    std::ofstream(root / "in/lib/a.js") << "var a;";
    log::SetupOptions opt;
    opt.level = 10;
    opt.appDataDir = root.string();
    log::Setup(opt);
  }
  ~Scratch() {
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the process.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The statics are built on the first call and shared by all later ones, so only the input file
  // and the out folder are renewed for each input.
  static const Palette palette = MakePalette();
  static Scratch scratch;
  static QuietHost host;
  const fs::path in = scratch.root / "in/Fuzz.project";
  {
    // The inner block closes the stream, so the bytes are flushed to disk before OpenProject reads
    // them.
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const fs::path out = scratch.root / "out";
  std::error_code ec;
  // Files saved for the previous input would otherwise still lie beside the new project when it is
  // reopened.
  fs::remove_all(out, ec);
  fs::create_directories(out, ec);
  try {
    // One try covers all the steps: an input refused here is never saved or reopened.
    TarnObjectPtr project = TarnLoader::OpenProject(in.string(), palette, &host);
    std::string saved = (out / "Saved.project").string();
    Save(*project, saved);
    // The result is dropped and not compared with the first project; the aim is to run the reader
    // over what Save wrote.
    TarnLoader::OpenProject(saved, palette, &host);
    _persistdict(*project);
  } catch (const std::exception&) {
  }
  return 0;
}
