// Writing a project: the records of its objects, External children and
// external properties in their own files beside the project file, linked
// code files left out of the record, and the exported form and code files.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "model/object/TarnObject.h"
#include "model/project/ProjectJson.h"

namespace kestrel {

// One file to write beside the project file: its path parts below the
// project's folder and its data, a record or the raw value of a property.
struct ExternalFile {
  std::vector<std::string> parts;
  Json data;
};

struct Persisted {
  Json record;  // the object's record, or its External reference
  std::vector<ExternalFile> externals;
};

// Run-time value naming the external properties whose files could not be
// read at opening: their empty value must not delete the file.
inline constexpr const char* UNREAD_EXTERNALS = "_unread_externals";

// The record and the externals, depth first (a child's before its parent's
// own external properties). Throws TemplateError when a file name does not expand.
Persisted _persist(const TarnObject& object);

// The expanded path parts of an `_external` class attribute or a shadow's
// "external" (one text or a list), over the object's template variables.
std::vector<std::string> ExpandParts(const TarnObject& object, const Json& parts);

// Writes the project file and its external files. Linked scripts are left
// out of the record and put back afterwards, also when the save fails; the
// project's `filename` is stored empty. Every external path is checked
// before anything is written: one outside the folder fails the save
// (ProjectError) with nothing written. Linked code files whose text changed
// are written too. A write failure throws SaveError; the files are replaced
// in one transaction (SaveTransaction), so the old project stays whole.
// Answers every file the save wrote, found unchanged or removed: the project
// file first.
std::vector<std::string> Save(TarnObject& project, const std::string& fileName);
// The journal a save leaves beside the project file while it renames.
std::string SaveJournalPath(const std::string& projectFile);
// Before a project is read: completes a save that ended after its journal
// was in place, and removes the temporaries of one that ended before. When
// the journal cannot be completed it stays, the host is told and the answer
// is false.
bool CompleteInterruptedSave(const std::string& projectFile, IHost* host = nullptr);
// With a key: the object's value of that name alone, as UTF-8 text.
void Save(const TarnObject& object, const std::string& fileName, const std::string& key);

// The export record of a form: "!type", then the value map in its order
// (run-time values included), "children" holding the children's records.
Json _persistdict(const TarnObject& object);

// The proposed export file name: id + ".bas"/".js"/".php" for a code module by
// its language, else the class's `_file_ext`; nothing for other objects.
std::optional<std::string> ExportFileName(const TarnObject& object);
// Writes a code module's script or a form's export record (keys in map
// order, non-ASCII escaped), with the platform's line ends.
void ExportObject(const TarnObject& object, const std::string& fileName);

}  // namespace kestrel
