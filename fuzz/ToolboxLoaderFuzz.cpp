// libFuzzer target: a user toolbox file of any content is loaded after a few
// shipped entries (its classes may build on them), and every template of
// every class it makes is formatted for an object of that class. Refusals
// (message boxes, template errors) are the expected answer to bad input;
// only crashes, sanitizer reports and hangs count.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/TarnLog.h"
#include "model/object/PaletteLoader.h"
#include "model/object/TarnObject.h"
#include "model/template/JFormat.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {

class QuietHost : public IHost {
 public:
  int MessageBox(const std::string&, const std::string&, int) override { return ANSWER_OK; }
};

struct Scratch {
  fs::path root;
  Scratch() {
    root = fs::temp_directory_path() / ("kestrel-fuzz-toolbox-" + std::to_string(::getpid()));
    fs::create_directories(root / "install/toolbox");
    fs::create_directories(root / "user");
    // Shipped entries the input may name as bases.
    const fs::path shipped = fs::path(KESTREL_SOURCE_DIR) / "data/toolbox";
    for (const char* name : {"Toolbox", "Project", "Page", "Form", "Code", "Button", "Select_bs5", "Label"})
      fs::copy_file(shipped / (std::string(name) + ".json"), root / "install/toolbox" / (std::string(name) + ".json"),
                    fs::copy_options::overwrite_existing);
    log::SetupOptions opt;
    opt.level = 60;
    opt.appDataDir = root.string();
    log::Setup(opt);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  static QuietHost host;
  {
    std::ofstream f(scratch.root / "user/Fuzz.json", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const TarnLoader::ToolboxLocations where{(scratch.root / "install").string(), (scratch.root / "user").string(),
                                           scratch.root.string()};
  TarnLoader::LoadedPalette loaded;
  try {
    loaded = TarnLoader::loadpalette("toolbox", where, &host);
  } catch (const std::exception&) {
    return 0;
  }
  for (const auto& cls : loaded.palette.Classes()) {
    try {
      TarnObjectPtr o = TarnObject::Create(cls);
      if (!o) continue;
      const TemplateVars vars = o->all_vars();
      for (const char* t : {"_htmltemplate", "_csstemplate", "_jstemplate", "_headjstemplate", "_design_jstemplate"}) {
        try {
          FormatWork work;  // a tighter limit than the program's, to keep runs short
          work.limit = 1 << 20;
          o->jf().format(o->GetText(t), vars, work);
        } catch (const std::exception&) {
        }
      }
    } catch (const std::exception&) {
    }
  }
  return 0;
}
