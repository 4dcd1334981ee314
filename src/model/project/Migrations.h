// Upgrades of an opened project from older format versions, one step per
// version, run in memory by OpenProject; the file keeps its old version until
// the next save.
#pragma once
#include "model/host/Host.h"
#include "model/object/TarnObject.h"

namespace kestrel::TarnLoader {

// Every step gets the complete tree (External children resolved, form links
// set, external properties loaded, `filename` set) and ends by setting
// `version` to n + 1. A failure throws; opening then fails.
using MigrationStep = void (*)(const TarnObjectPtr& project, const Palette& palette, IHost* host);

void upgrade_project0to1(const TarnObjectPtr& project, const Palette& palette, IHost* host);
void upgrade_project1to2(const TarnObjectPtr& project, const Palette& palette, IHost* host);
void upgrade_project2to3(const TarnObjectPtr& project, const Palette& palette, IHost* host);
void upgrade_project3to4(const TarnObjectPtr& project, const Palette& palette, IHost* host);
void upgrade_project4to5(const TarnObjectPtr& project, const Palette& palette, IHost* host);
void upgrade_project5to6(const TarnObjectPtr& project, const Palette& palette, IHost* host);
void upgrade_project6to7(const TarnObjectPtr& project, const Palette& palette, IHost* host);
void upgrade_project7to8(const TarnObjectPtr& project, const Palette& palette, IHost* host);
void upgrade_project8to9(const TarnObjectPtr& project, const Palette& palette, IHost* host);
void upgrade_project9to10(const TarnObjectPtr& project, const Palette& palette, IHost* host);

// Before the objects of a project older than version 5 are made: a record
// of an old control whose class the palette no longer has gets its new
// type, and the run-time value OLD_TYPE names the old one, so that the
// steps convert it in place instead of the opening dropping it.
inline constexpr const char* OLD_TYPE = "_old_type";
void RetypeOldRecords(Json& record, int version, const Palette& palette);

// The step from version n ("upgrade_project{n}to{n+1}"), or null when none.
MigrationStep FindMigration(int fromVersion);
// Runs the steps from `fromVersion` up to PROJECT_VERSION in order.
void UpgradeProject(const TarnObjectPtr& project, int fromVersion, const Palette& palette, IHost* host);

// The conversion to the 1.4 mobile controls: offers a backup of the project
// file (through IFileDialogHost when the host is one, else a Yes/No question
// for the proposed file), then re-makes every old control as its new type.
void upgrade_jqm14(const TarnObjectPtr& project, const Palette& palette, IHost* host);

}  // namespace kestrel::TarnLoader
