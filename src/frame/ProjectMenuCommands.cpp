// The Project menu's commands: new and exported forms, new and existing code
// files, and the project's CSS.
#include <filesystem>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/controller/IDEController.h"
#include "frame/CommandsLog.h"
#include "frame/FileCopy.h"
#include "frame/ProjectCommands.h"
#include "model/project/ProjectLoader.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

void ProjectCommands::OnMenuProjectAddFormMenu() {
  try {
    controller_.AddForm(controller_.ChooseFromPalette(TarnLoader::PAL_FORM));
  } catch (...) {
    Report(std::current_exception());
  }
}

void ProjectCommands::OnMenuProjectAddExistingFormMenu() {
  if (!controller_.GetCurrent()) return;
  FileRequest request{FileRequest::Open, Translate("Choose a file"), browse_dir(), "",
                      Translate("Tarn/Kestrel Form Files (*.frm)|*.frm")};
  auto chosen = Choose(request);
  if (!chosen) return;
  try {
    TarnObjectPtr form = TarnLoader::ImportForm(*chosen, controller_.GetPalette(), controller_.Host());
    // Any other record (a project, a widget) would land among the forms.
    if (!form || form->Kind() != BuiltinKind::Form) throw FormatError(*chosen);
    controller_.AddForm(controller_.ChooseFromPalette(TarnLoader::PAL_FORM), form);
  } catch (...) {
    Report(std::current_exception());
  }
}

void ProjectCommands::OnMenuProjectAddCodeMenu() {
  try {
    controller_.AddCode(controller_.ChooseFromPalette(TarnLoader::PAL_CODE));
  } catch (...) {
    Report(std::current_exception());
  }
}

void ProjectCommands::OnMenuProjectAddExistingCodeMenu() {
  TarnObjectPtr project = controller_.GetCurrent();
  if (!project || project->Children().empty()) return;
  FileRequest request{FileRequest::Open, Translate("Choose a file"), browse_dir(), "",
                      Translate("All Files (*.*)|*.*")};
  auto chosen = Choose(request);
  if (!chosen) return;
  const fs::path source = fs::absolute(fs::path(*chosen));
  const std::string fileName = source.filename().string();
  try {
    const std::string text = TarnBuild::IsEditableFile(fileName) ? ReadProjectText(source.string())
                                                                 : Translate("Binary content.  Do not edit.");
    const std::string id = project->UniqueId(fileName);
    if (id.empty()) {
      Tell(Translate("File already exists"));
      return;
    }
    const fs::path includes = fs::absolute(fs::path(ProjectFolder(project->GetText("filename")))) / "includes";
    const fs::path target = includes / fileName;
    const std::string link = "includes/" + fileName;
    // Two modules linking one file would overwrite each other's text on save.
    for (const auto& object : TarnLoader::walk_project(project)) {
      if (object->Kind() == BuiltinKind::Code && object->GetText("src") == link) {
        Tell(Translate("File already exists"));
        return;
      }
    }
    fs::create_directories(includes);
    std::error_code ec;
    if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) {
      CommandsLog().Warning("File already in includes directory");
    } else if (fs::exists(target, ec)) {
      // Another file of that name (or of another case of it, on some
      // systems) is never replaced.
      Tell(Translate("File already exists"));
      return;
    } else {
      CopyFileKept(source, target);
    }
    controller_.AddCode(controller_.ChooseFromPalette(TarnLoader::PAL_CODE), id, text, link);
    if (fs::path(link).extension() == ".db") {
      const TarnObjectPtr page = project->Children().front();
      controller_.set_property({page}, "manifest", page->GetText("manifest") + "\n" + link);
    }
  } catch (...) {
    Report(std::current_exception());
  }
}

void ProjectCommands::OnMenuProjectOpenProjectCSS() {
  TarnObjectPtr project = controller_.GetCurrent();
  if (!project || project->Children().empty()) return;
  controller_.select({project->Children().front()}, "CSS");
}

}  // namespace kestrel
