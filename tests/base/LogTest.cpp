/*
 * Exercises logging from the single record to the files on disk: the text of a record, the filter
 * table, rotation by size, the files Setup makes for a level, and the reporting of exceptions.
 * Setup works on process-wide state and only its first call counts, so the LogSetup fixture resets
 * that state after each test; otherwise a later test would go on writing to an earlier folder. The
 * filter and rotation tests build their objects directly and need no Setup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "TestSupport.h"
#include "base/TarnLog.h"

using namespace kestrel;
using log::Level;
namespace fs = std::filesystem;

namespace {
// The time is the current one, so a test can match its shape but not its value.
log::Record Rec(const std::string& name, Level level, const std::string& message = "m") {
  return {name, level, message, {}, std::chrono::system_clock::now()};
}

class LogSetup : public ::testing::Test {
 protected:
  // Runs before `dir` is destroyed, so the log is reset while its folder still exists.
  void TearDown() override { log::ResetForTest(); }
  fs::path Logs() const { return dir.path() / "Logs"; }
  std::string Latest() const { return test::ReadFile(Logs() / "kestrel-latest.log"); }
  std::string Main() const { return test::ReadFile(Logs() / "kestrel.log"); }
  test::TempDir dir;
};
}  // namespace

TEST(LogFormat, LineAndAttachedError) {
  auto r = Rec("Settings", Level::Warning, "disk full");
  r.errorText = "std::runtime_error: boom\n";
  auto text = log::FormatRecord(r);
  // regex_match has to cover the whole text, and the pattern ends at "boom": the line end that
  // closes errorText must be gone from the formatted record.
  EXPECT_TRUE(std::regex_match(
      text,
      std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - Settings - WARNING - disk full\nstd::runtime_error: boom)")))
      << text;
}

TEST(LogFilter, DefaultTableWithAndWithoutAnnoying) {
  struct Case {
    const char* logger;
    Level level;
    bool passPlain, passAnnoying;
  } cases[] = {
      {"IDEController", Level::Debug, false, true},
      {"IDEController", Level::Info, true, true},
      {"Settings", Level::Debug, true, true},
      {"CodeEditorData", Level::Debug, false, true},  // held by the "CodeEditor" prefix
      {"CodeEditorDialog", Level::Info, true, true},
      {"JFormat", Level::Debug, false, false},  // held even with ANNOYING
      {"JFormatter", Level::Debug, false, false},
      {"MyTarnObject", Level::Debug, true, true},  // patterns match at the start only
      {"TarnObject.child", Level::Warning, true, true},
  };
  // The two tables differ only in the annoying flag, so a row with false and true marks a logger
  // that the plain table alone holds back.
  log::MultiFilter plain(log::MultiFilter::DefaultTable(false)), annoying(log::MultiFilter::DefaultTable(true));
  for (const auto& c : cases) {
    EXPECT_EQ(plain.filter(Rec(c.logger, c.level)), c.passPlain) << c.logger;
    EXPECT_EQ(annoying.filter(Rec(c.logger, c.level)), c.passAnnoying) << c.logger;
  }
}

TEST(LogFilter, FirstMatchingPatternDecides) {
  // "Code" comes first, so a CodeEditor warning is measured against Error and stopped, though the
  // longer pattern behind it would let it through. A name that no pattern matches passes even at
  // Debug.
  log::MultiFilter f({{"Code", Level::Error}, {"CodeEditor", Level::Debug}});
  EXPECT_FALSE(f.filter(Rec("CodeEditor", Level::Warning)));
  EXPECT_TRUE(f.filter(Rec("Other", Level::Debug)));
}

TEST(LogRotation, AtBelowAndAboveTheLimit) {
  // Each record of this logger is 40 bytes with its line end.
  test::TempDir dir;
  auto path = (dir.path() / "k.log").string();
  // Measured with an empty message: 37 bytes here, so two letters fill the line to 39 and the line
  // end makes 40.
  const size_t prefix = log::FormatRecord(Rec("r", Level::Info, "")).size();
  auto record = [&](char c) { return Rec("r", Level::Info, std::string(39 - prefix, c)); };
  ASSERT_EQ(log::FormatRecord(record('a')).size() + 1, 40u);
  // The limit is 100 bytes and reaching it already rotates: 59 + 40 = 99 stays in the file, 60 +
  // 40 = 100 does not.
  struct Case {
    size_t existing;  // bytes already in the file
    bool rotates;
  } cases[] = {{0, false}, {59, false}, {60, true}, {61, true}, {500, true}};
  for (const auto& c : cases) {
    // A ".1" left by the case before would pass for a rotation.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    dir.Write("k.log", std::string(c.existing, 'x'));
    {
      log::RotatingFileHandler h(path, Level::Debug, 100, 2);
      h.Handle(record('a'));
    }
    EXPECT_EQ(fs::exists(path + ".1"), c.rotates) << c.existing;
    // After a rotation the file holds the new record alone; without one it has grown, for example
    // from 59 to 99 bytes.
    EXPECT_EQ(fs::file_size(path), c.rotates ? 40 : c.existing + 40) << c.existing;
  }
  // An empty file takes a record longer than the limit whole.
  fs::remove_all(dir.path());
  fs::create_directories(dir.path());
  log::RotatingFileHandler h(path, Level::Debug, 10, 2);
  h.Handle(record('a'));
  EXPECT_FALSE(fs::exists(path + ".1"));
  EXPECT_EQ(fs::file_size(path), 40u);
}

TEST(LogRotation, BackupsShiftAndTheOldestIsDropped) {
  test::TempDir dir;
  auto path = (dir.path() / "k.log").string();
  // A record takes 45 bytes, so one fits below 50 and two do not. After five, "e" is in the file,
  // "d", "c" and "b" are in backups 1 to 3, and "a" is gone.
  log::RotatingFileHandler h(path, Level::Debug, 50, 3);
  for (char c : std::string("abcde")) h.Handle(Rec("r", Level::Info, std::string(7, c)));
  // Every record rotates the one before it away: newest backup 1, three kept.
  EXPECT_NE(test::ReadFile(path).find("eeeeeee"), std::string::npos);
  EXPECT_NE(test::ReadFile(path + ".1").find("ddddddd"), std::string::npos);
  EXPECT_NE(test::ReadFile(path + ".3").find("bbbbbbb"), std::string::npos);
  EXPECT_FALSE(fs::exists(path + ".4"));
}

TEST_F(LogSetup, ReleaseLevelFiles) {
  // Setup must clear this file away, as the folder it needs has the same name.
  dir.Write("Logs", "a file in the way");
  log::Setup({10, false, dir.str()});
  log::GetLogger("Settings").Info("info line");
  log::GetLogger("Settings").Error("error line");
  log::GetLogger("Settings").Debug("debug line");
  ASSERT_TRUE(fs::is_directory(Logs()));
  EXPECT_NE(Main().find("Settings - INFO - info line"), std::string::npos);
  EXPECT_NE(Main().find("error line"), std::string::npos);
  EXPECT_EQ(Main().find("debug line"), std::string::npos);
  EXPECT_EQ(Latest().find("info line"), std::string::npos);
  EXPECT_NE(Latest().find("Settings - ERROR - error line"), std::string::npos);
}

TEST_F(LogSetup, TestLevelFilesAndAnnoying) {
  for (bool annoying : {false, true}) {
    // Without the reset the second Setup would be ignored. The main file keeps the first round's
    // lines, so each round writes its own debug text; the search for "ctl-debug" includes the line
    // end because the other text begins the same way.
    log::ResetForTest();
    log::Setup({7, annoying, dir.str()});
    log::GetLogger("IDEController").Debug(annoying ? "ctl-debug-annoying" : "ctl-debug");
    log::GetLogger("IDEController").Info("ctl-info");
    log::GetLogger("Settings").Debug("settings-debug");
    for (const auto& text : {Main(), Latest()}) {
      EXPECT_EQ(text.find("ctl-debug\n") != std::string::npos, false);
      EXPECT_EQ(text.find("ctl-debug-annoying") != std::string::npos, annoying);
      EXPECT_NE(text.find("ctl-info"), std::string::npos);
      EXPECT_NE(text.find("settings-debug"), std::string::npos);
    }
  }
}

TEST_F(LogSetup, SecondRunEmptiesLatestAndAppendsToMain) {
  log::Setup({7, false, dir.str()});
  log::GetLogger("Run").Info("first run");
  // Plays the end of the first run, so that the next Setup opens the files anew.
  log::ResetForTest();
  log::Setup({7, false, dir.str()});
  log::GetLogger("Run").Info("second run");
  EXPECT_EQ(Latest().find("first run"), std::string::npos);
  EXPECT_NE(Latest().find("second run"), std::string::npos);
  EXPECT_NE(Main().find("first run"), std::string::npos);
  EXPECT_NE(Main().find("second run"), std::string::npos);
}

TEST_F(LogSetup, DevelopmentLevelWritesNoFiles) {
  log::Setup({0, false, dir.str()});
  log::GetLogger("Run").Debug("to stderr");
  EXPECT_FALSE(fs::exists(Logs()));
}

TEST_F(LogSetup, SetupRunsOnce) {
  log::Setup({7, false, dir.str()});
  test::TempDir other;
  log::Setup({7, false, other.str()});
  log::GetLogger("Run").Info("once");
  EXPECT_FALSE(fs::exists(other.path() / "Logs"));
  // The two searches differ if the text is there twice, as it would be had the second Setup added
  // another handler for this file.
  EXPECT_EQ(Main().find("once"), Main().rfind("once"));
}

TEST(LogHooks, ExceptionLoggerAndGuardedThread) {
  test::LogCapture capture;
  std::string reported;
  log::SetUncaughtReporter([&](const std::string& details) { reported = details; });
  try {
    throw std::invalid_argument("bad input");
  } catch (...) {
    log::ExceptionLogger(std::current_exception());
  }
  EXPECT_TRUE(capture.Contains("root - ERROR - An exception has occurred!"));
  EXPECT_TRUE(capture.Contains("std::invalid_argument: bad input"));
  EXPECT_EQ(reported, "std::invalid_argument: bad input");
  // The reporter refers to the local `reported`, so it is taken out before the test ends.
  log::SetUncaughtReporter(nullptr);

  // An exception that leaves a std::thread's function ends the whole process. GuardThread keeps it
  // inside and logs it under the given name.
  std::thread t([] { log::GuardThread("Worker", [] { throw std::runtime_error("in thread"); }); });
  t.join();
  EXPECT_TRUE(capture.Contains("Worker - ERROR - An exception has occurred!"));
  EXPECT_TRUE(capture.Contains("std::runtime_error: in thread"));
}
