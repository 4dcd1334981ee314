// Save Project As: a new project folder named after the project, the
// page's manifest files copied beside it, the old folder copied in, the
// project saved there and the application generated into it.
//
// Nothing here deletes a folder that is, holds or lies inside the open
// project's folder, or that holds the home folder; the open project's own
// folder saves in place.
#include <filesystem>
#include <sstream>

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/controller/AppContext.h"
#include "base/Paths.h"
#include "base/TarnLog.h"
#include "core/controller/IDEController.h"
#include "core/controller/ProjectSecrets.h"
#include "frame/CommandsLog.h"
#include "frame/FileCopy.h"
#include "frame/ProjectCommands.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

fs::path HomeFolder() { return fs::path(wxGetHomeDir().utf8_string()); }

// True when the folder holds the home folder (or is it).
bool HoldsHome(const fs::path& folder) {
  const fs::path home = HomeFolder();
  return !home.empty() && (SameFolder(folder, home) || LiesInside(folder, home));
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r\f\v") == std::string::npos; }

}  // namespace

bool ProjectCommands::AskReplace(const std::string& path, bool folder) {
  const std::string text =
      folder ? Translate("Are you sure? This existing folder will be replaced with a new version on your disk drive: {path}")
             : Translate("Are you sure? This existing file will be replaced with a new version on your disk drive: {path}");
  return Ask(Substitute(text, "{path}", path), Translate("Are you sure?"), wxYES_NO | wxICON_QUESTION) == wxID_YES;
}

bool ProjectCommands::CopyManifest(const TarnObject& page, const std::string& oldFolderText,
                                   const std::string& newFolderText) {
  const fs::path oldFolder(oldFolderText), newFolder(newFolderText);
  const fs::path chosenFolder = newFolder.parent_path();
  std::istringstream lines(page.GetText("manifest"));
  for (std::string line; std::getline(lines, line, '\n');) {
    if (Blank(line)) continue;
    const fs::path source = (oldFolder / line).lexically_normal();
    std::error_code ec;
    if (!fs::exists(source, ec)) continue;
    // The target keeps the line's place beside the new folder, and stays in
    // the folder that holds it.
    const fs::path relative = (newFolder.filename() / line).lexically_normal();
    auto confined = ConfinedPath(chosenFolder.string(), relative.generic_string());
    if (!confined) {
      CommandsLog().Warning("Manifest entry outside the new project's folder left alone: " + line);
      continue;
    }
    const fs::path target(*confined);
    if (fs::is_directory(source, ec)) {
      if (SameFolder(source, target)) continue;
      const bool unsafe = Overlap(source, target) || Overlap(target, oldFolder) || SameFolder(target, newFolder) ||
                          LiesInside(target, newFolder) || HoldsHome(target);
      if (unsafe) {
        CommandsLog().Warning("Manifest folder not copied over itself or a project folder: " + target.string());
        continue;
      }
      if (fs::exists(target, ec)) {
        if (!AskReplace(target.string(), true)) return false;
        fs::remove_all(target);
      }
      CopyTree(source, target);
    } else {
      if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) continue;
      if (fs::exists(target, ec) && !LiesInside(newFolder, target) && !AskReplace(target.string(), false)) return false;
      CopyFileKept(source, target);
    }
  }
  return true;
}

void ProjectCommands::SaveProjectAs(TarnObjectPtr proj) {
  if (!proj) proj = controller_.GetCurrent();
  if (!proj || proj->Children().empty()) return;
  const TarnObjectPtr page = proj->Children().front();
  const std::string oldFile = proj->GetText("filename");
  const bool sample = Truthy(proj->GetProperty("_sample"));

  // The proposal: a saved project's own place, else beside the documents folder.
  fs::path folder;
  std::string name;
  if (!oldFile.empty() && !sample) {
    folder = fs::absolute(fs::path(oldFile)).parent_path();
    name = Substitute(fs::path(oldFile).filename().string(), ".tlx", ".project");
  } else {
    folder = App().ProjectsFolder();
    name = page->Id() + ".project";
  }
  if (HoldsProjectFile(folder)) folder = folder.parent_path();

  const fs::path oldFolder = oldFile.empty() ? fs::path() : fs::absolute(fs::path(oldFile)).parent_path();

  FileRequest request{FileRequest::Save, Translate("Save Project As"), folder.string(), name, wildcard(), true};
  auto chosen = Choose(request);
  if (!chosen) return;

  // The new project folder is named after the chosen file, beside it.
  fs::path path = fs::absolute(fs::path(*chosen));
  if (!path.has_extension()) path += ".project";
  const std::string fileName = path.filename().string();
  const fs::path chosenFolder = path.parent_path();
  const fs::path newFolder = chosenFolder / (path.stem().string() + ".kestrel");
  const fs::path newFile = newFolder / fileName;

  // Project folders are never nested.
  if (HoldsProjectFile(chosenFolder)) {
    Tell(Translate("This folder already has a .project file. Choose another folder."));
    return;
  }
  if (!IDEController::IsValidFileName(fileName)) {
    Tell(IDEController::InvalidNameText(fileName));
    return;
  }
  // Saving with the sample flag lets a sample be saved, and clears it; a
  // failed generation leaves the save done.
  auto finish = [&] {
    SaveProject(true);
    try {
      if (localDeploy) localDeploy(newFolder.string());
    } catch (...) {
      Report(std::current_exception());
    }
    Refresh();
  };
  const std::string cannotWrite = Substitute(Translate("Cannot write to {filename}"), "{filename}", newFile.string());

  // The open project's own folder saves in place; one inside the other is refused.
  if (!oldFolder.empty() && SameFolder(oldFolder, newFolder)) {
    if (!controller_.CanWrite(newFile.string(), cannotWrite)) return;
    if (newFile.string() != oldFile) controller_.set_property({proj}, "filename", newFile.string());
    finish();
    return;
  }
  if (!oldFolder.empty() && Overlap(oldFolder, newFolder)) {
    Tell(Substitute(Translate("A project cannot be saved into a folder inside its own folder, nor into a folder "
                              "that holds it: {path}"),
                    "{path}", newFolder.string()));
    return;
  }

  std::error_code ec;
  if (fs::exists(newFolder, ec)) {
    if (HoldsHome(newFolder)) {
      Tell(Substitute(Translate("This folder holds your home folder and cannot be replaced: {path}"), "{path}",
                      newFolder.string()));
      return;
    }
    if (Ask(Translate("Project already exists. Overwrite?"), Translate("Kestrel"),
            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES)
      return;
    fs::remove_all(newFolder);
  }

  fs::create_directories(newFolder);
  if (!controller_.CanWrite(newFile.string(), cannotWrite)) return;

  // No to a replacement leaves what was copied so far, under the old name.
  if (!oldFolder.empty() && !CopyManifest(*page, oldFolder.string(), newFolder.string())) return;

  controller_.set_property({proj}, "filename", newFile.string());
  // The copy files its passwords under an id of its own; the original keeps its entries.
  controller_.secrets().RenewId(*proj);

  // The old folder's files come along; its project file under the old name does not.
  if (!oldFolder.empty()) {
    CopyTree(oldFolder, newFolder);
    const std::string oldName = fs::path(oldFile).filename().string();
    if (oldName != fileName) {
      const fs::path copied = newFolder / oldName;
      if (fs::exists(copied, ec) && !fs::remove(copied, ec))
        CommandsLog().Warning("Could not remove old project file: " + copied.string());
    }
  }

  finish();
}

}  // namespace kestrel
