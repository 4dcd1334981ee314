// Kills a process that saves a project over and over at random moments and
// checks after each kill that opening gives the whole of one save: every
// label in the project file and every linked code file carry the same tag.
//
//   bench_save_soak [TRIALS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "base/SafeSave.h"
#include "model/host/Host.h"
#include "model/object/PaletteLoader.h"
#include "model/project/Persist.h"
#include "model/project/ProjectLoader.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {

// Prints each message to stderr and answers OK at once, so neither the parent nor a forked child
// waits for a person.
class QuietHost : public IHost {
 public:
  int MessageBox(const std::string& text, const std::string&, int) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return ANSWER_OK;
  }
};

// MakeProject makes this many labels and as many linked code files; Tags expects twice this number
// of objects, 12 for 6.
constexpr int kModules = 6;

TarnObjectPtr MakeProject(const Palette& palette, const fs::path& folder) {
  auto make = [&](const char* type, Json values) {
    auto o = TarnObject::Create(palette.Find(type));
    for (auto it = values.begin(); it != values.end(); ++it) o->StoreValue(it.key(), it.value());
    return o;
  };
  auto project = make("Project", {{"filename", (folder / "Soak.project").string()}});
  auto page = make("Page", {{"id", "Soak"}});
  project->append_child(page);
  auto form = make("Form", {{"id", "Form1"}});
  page->append_child(form);
  for (int i = 0; i < kModules; ++i) {
    std::string n = std::to_string(i);
    form->append_child(make("Label", {{"id", "Label" + n}, {"value", "tag 0"}}));
    // The file starts with the same text as its Code object's script, so labels, scripts and files
    // agree before the first trial.
    SafeSave((folder / ("m" + n + ".js")).string(), "tag 0");
    page->append_child(
        make("Code", {{"id", "Code" + n}, {"src", "m" + n + ".js"}, {"script", "tag 0"}, {"language", "JavaScript"}}));
  }
  return project;
}

// Changes the objects in memory only; the tag reaches the disk with the Save that follows.
void Tag(const TarnObjectPtr& project, long tag) {
  for (const auto& o : TarnLoader::walk_project(project)) {
    if (o->Type() == "Label") o->StoreValue("value", "tag " + std::to_string(tag));
    if (o->Type() == "Code") o->StoreValue("script", "tag " + std::to_string(tag));
  }
}

std::set<std::string> Tags(const TarnObjectPtr& project) {
  std::set<std::string> tags;
  int seen = 0;
  for (const auto& o : TarnLoader::walk_project(project)) {
    if (o->Type() == "Label") tags.insert(o->GetText("value")), ++seen;
    if (o->Type() == "Code") tags.insert(o->GetText("script")), ++seen;
  }
  // A missing object must not pass just because the rest agree: 11 objects that all say "tag 3"
  // give a set of two entries, which main counts as mixed.
  if (seen != 2 * kModules) tags.insert("<lost a module>");
  return tags;
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 500;
  QuietHost host;
  TarnLoader::ToolboxLocations where{KESTREL_DATA_DIR, "", std::string(KESTREL_DATA_DIR) + "/no-documents"};
  auto palette = TarnLoader::loadpalette("toolbox", where, &host).palette;
  fs::path folder = fs::temp_directory_path() / ("kestrel-save-soak-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "Soak.project").string();
  auto project = MakeProject(palette, folder);
  // A whole save must exist before the first fork, since a child may be killed before it finishes
  // one of its own.
  Save(*project, file);

  std::mt19937 rng(std::random_device{}());
  // Microseconds: the kill comes up to 20 ms after the fork.
  std::uniform_int_distribution<int> wait(0, 20000);
  int mixed = 0;
  for (int t = 0; t < trials; ++t) {
    pid_t pid = ::fork();
    if (pid == 0) {
      // The child works on its own copy and never leaves the loop below; the parent's SIGKILL is
      // what ends it.
      auto p = TarnLoader::OpenProject(file, palette, &host);
      for (long tag = 1;; ++tag) {
        // Trial 3 starts at tag 300001, so while a child makes fewer than 100000 saves no tag
        // repeats one from an earlier trial, and a file left from then shows up as a second tag.
        Tag(p, tag + t * 100000L);
        Save(*p, file);
      }
    }
    ::usleep(static_cast<useconds_t>(wait(rng)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The child has been reaped by now, so nothing writes to the folder while it is read.
    auto tags = Tags(TarnLoader::OpenProject(file, palette, &host));
    if (tags.size() != 1) {
      ++mixed;
      std::fprintf(stderr, "trial %d: a mixed project:", t);
      for (const auto& s : tags) std::fprintf(stderr, " [%s]", s.c_str());
      std::fprintf(stderr, "\n");
    }
  }
  std::printf("%d kills inside saves, %d mixed or lost projects\n", trials, mixed);
  fs::remove_all(folder);
  return mixed == 0 ? 0 : 1;
}
