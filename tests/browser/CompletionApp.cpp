// Answers the code editors' completion lists for a project's forms and
// widgets, for the browser test that checks them against the generated app.
//
//   kestrel_completion_app PROJECT [--install DIR]
//   kestrel_completion_app --every-component FOLDER [--install DIR]
//
// The second form first writes FOLDER/Every.project: Form1 holding one of
// every component of the toolbox, and an empty Form2. Prints
// {"objects": [{"id", "type", "members", "script"}, ...]} in walk order.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "model/code/Completion.h"
#include "model/object/PaletteLoader.h"
#include "model/project/Persist.h"
#include "model/project/ProjectLoader.h"

#include "PrintingHost.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {

// Builds the tree Project, Page, Form, widgets in memory, saves it and returns that same tree, so
// the caller works on these objects and not on a reloaded file.
TarnObjectPtr EveryComponent(const Palette& palette, const fs::path& folder) {
  // Creates an object of the named palette class and stores each key of the JSON object as a
  // property.
  auto make = [&](const std::string& type, const Json& values) {
    auto o = TarnObject::Create(palette.Find(type));
    for (auto it = values.begin(); it != values.end(); ++it) o->StoreValue(it.key(), it.value());
    return o;
  };
  const std::string file = (folder / "Every.project").string();
  auto project = make("Project", {{"filename", file}});
  auto page = make("Page", {{"id", "Every"}, {"firstform", "Form1"}});
  project->append_child(page);
  auto form = make("Form", {{"id", "Form1"}, {"language", "JavaScript"}});
  page->append_child(form);
  page->append_child(make("Form", {{"id", "Form2"}, {"language", "JavaScript"}}));
  for (const auto& cls : palette.Classes()) {
    const int level = cls->Level();
    // Only these five levels go onto the form; a class of any other level is skipped.
    if (level != TarnLoader::PAL_WIDGET && level != TarnLoader::PAL_USER_WIDGET && level != TarnLoader::PAL_IWEBKIT &&
        level != TarnLoader::PAL_JQUERY && level != TarnLoader::PAL_JQUERY14)
      continue;
    auto w = TarnObject::Create(cls);
    // The id is the class name with "_1" added, so ids stay distinct as long as class names do.
    w->StoreValue("id", cls->Name() + "_1");
    form->append_child(w);
  }
  // The folder has to be there before the file is saved into it; one that exists already is no
  // error.
  fs::create_directories(folder);
  Save(*project, file);
  return project;
}

}  // namespace

int main(int argc, char** argv) {
  std::string projectFile, install, everyFolder;
  // Read before the arguments, so that --install overrides the environment.
  if (const char* t = std::getenv("KESTREL_INSTALL_TREE")) install = t;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--install" && i + 1 < argc)
      install = argv[++i];
    else if (a == "--every-component" && i + 1 < argc)
      everyFolder = argv[++i];
    else
      projectFile = a;
  }
  // Both forms need an installation, since the palette and the completion data are loaded from it.
  if ((projectFile.empty() && everyFolder.empty()) || install.empty()) {
    std::cerr << "usage: kestrel_completion_app PROJECT | --every-component FOLDER [--install DIR]\n";
    return 1;
  }
  try {
    PrintingHost host;
    TarnLoader::ToolboxLocations where{install, "", (fs::path(install) / "no-documents").string()};
    auto loaded = TarnLoader::loadpalette("toolbox", where, &host);
    // When both a project and a folder are given, the folder wins and the project is not opened.
    TarnObjectPtr project = everyFolder.empty()
                                ? TarnLoader::OpenProject(fs::absolute(projectFile).string(), loaded.palette, &host)
                                : EveryComponent(loaded.palette, fs::absolute(everyFolder));
    CompletionModel model;
    // The model gets its language data and the palette here, before the loop asks it for members.
    model.InitAutoComplete((fs::path(install) / "lang").string(), loaded.palette);
    Json objects = Json::array();
    for (const auto& o : TarnLoader::walk_project(project)) {
      const BuiltinKind kind = o->Kind();
      // The walk also meets the project and its pages, which are left out of the answer.
      if (kind != BuiltinKind::Form && kind != BuiltinKind::Widget) continue;
      objects.push_back({{"id", o->Id()},
                         {"type", CleanClassName(*o)},
                         {"members", model.GetAutoList({o->Id()}, project).names},
                         {"script", o->GetText("script")}});
    }
    std::cout << Json{{"objects", objects}}.dump() << std::endl;
    // The JSON is printed in either case; status 2 tells the test that at least one message box
    // came up on the way. Status 1 is wrong usage and 4 an exception.
    return host.count ? 2 : 0;
  } catch (const std::exception& e) {
    std::cerr << "failed: " << e.what() << "\n";
    return 4;
  }
}
