// The one way to write a file the user cares about: a temporary file in the
// same folder, flushed to disk, then renamed over the target. A failure
// leaves the old file as it was.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class SaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SaveError with the path and the system's reason.
void SafeSave(const std::string& path, std::string_view content);
// Writes only when the content differs, so unchanged files keep their time.
// Answers whether it wrote.
bool SafeSaveIfChanged(const std::string& path, std::string_view content);

// Why no file can be written in `folder` (made when missing), or "" when one
// can: tried with a probe file that is removed again.
std::string FolderWriteProblem(const std::string& folder);

// Tests: make the next SafeSave fail after writing the temporary file.
void FailNextSaveBeforeRenameForTest();

// Several files replaced together, so that an end at any moment leaves all
// of the old or all of the new: every file is written to a temporary beside
// its target and flushed, a journal naming the renames is put in place, the
// renames and removals run, the journal goes. A journal left behind by an
// interrupted save is completed by CompleteSaveJournal before the files are
// read again.
class SaveTransaction {
 public:
  // `journal` is the journal's path; `root` the folder every target lies in
  // (a target reached through a link may lie elsewhere; it is recorded as
  // such and only that exact target is accepted on completion).
  SaveTransaction(std::string journal, std::string root);
  ~SaveTransaction();  // temporaries of a transaction not committed are removed
  SaveTransaction(const SaveTransaction&) = delete;
  SaveTransaction& operator=(const SaveTransaction&) = delete;

  void Write(const std::string& path, std::string content);
  void Remove(const std::string& path);
  bool Empty() const { return writes_.empty() && removes_.empty(); }
  // Throws SaveError. A failure before the journal is in place changes
  // nothing; after it, the journal stays for the next opening to complete.
  void Commit();

 private:
  struct Pending {
    std::string target;
    std::string content;
    std::string temp;
  };
  std::string journal_, root_;
  std::vector<Pending> writes_;
  std::vector<std::string> removes_;
  bool journaled_ = false;
};

// Completes the journal at `journal` if there is one. Only renames of our
// own temporaries onto their target beside them, inside `root` or onto
// `allowedOutside`, and removals inside `root` run. While a rename or a
// removal fails the journal stays (for the next try) and `problem` says
// why; a link at the journal's name is removed.
struct JournalOutcome {
  bool found = false;      // there was a journal of ours
  bool completed = false;  // ... and it ran to its end and is gone
  std::string problem;     // the first step that failed
};
JournalOutcome CompleteSaveJournal(const std::string& journal, const std::string& root,
                                   const std::string& allowedOutside = {});

// Removes temporaries of our naming left in `folder` and the folders below
// it by a save that ended before its journal was in place.
void RemoveStaleTemporaries(const std::string& folder);

// The final target of a path that is a symbolic link (the path itself otherwise).
std::string LinkTarget(const std::string& path);

// Tests: called with the name of each step of a save ("temp", "fsync",
// "journal", "rename", "remove", "done"); it may throw or end the process.
void SetSaveStepHookForTest(std::function<void(std::string_view step)> hook);

// Reads a whole regular file of at most `limit` bytes; throws SaveError
// (named for the operation) when it cannot, for anything but a regular file
// (a FIFO would block) and for a larger file.
std::string ReadWholeFile(const std::string& path, size_t limit = SIZE_MAX);

}  // namespace kestrel
