/*
 * Tests the step that puts generated files into a local folder, and the settings that choose that
 * folder. Most cases build a generated tree and a target in temporary folders, run CopyDeployment
 * from one to the other and compare contents, times and modes afterwards. The copy consumes its
 * source, so a repeated deployment needs a newly generated tree each time. The last test feeds
 * global and per-project values to MakeDeploySettings and checks which win and what location text
 * results.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "DeployTestSupport.h"
#include "TestSupport.h"
#include "net/DeploySettings.h"
#include "net/LocalCopy.h"
#include "model/generate/DeployError.h"

namespace fs = std::filesystem;
using namespace kestrel;

// The id is appended unless the path's last component is exactly "www" or projName is false. So
// "/srv/awww" becomes "/srv/awww/index", as "www" is only the end of a longer name there, and
// "/srv/www/" gets the id too because of its trailing slash. An id that would climb out of the
// folder throws.
TEST(LocalCopy, TargetFolderRule) {
  struct {
    const char* path;
    const char* id;
    bool projName;
    const char* target;
  } cases[] = {
      {"/srv/site/www", "index", true, "/srv/site/www"}, {"C:\\site\\www", "index", true, "C:\\site\\www"},
      {"/srv/site", "index", true, "/srv/site/index"},   {"/srv/awww", "index", true, "/srv/awww/index"},
      {"/srv/www/", "index", true, "/srv/www/index"},    {"/home/me/project", "index", false, "/home/me/project"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalDeployTarget(c.path, c.id, c.projName), c.target) << c.path;
  EXPECT_THROW(LocalDeployTarget("/srv/site", "../x", true), DeployError);
}

// The copy merges into the target: keep.txt survives, sub/run.sh is replaced and both OfflineApp
// files go. With the new index.html that leaves the three entries counted below.
TEST(LocalCopy, CopiesOverTheTargetKeepingTimesModesAndOtherFiles) {
  test::TempDir gen, target;
  gen.Write("index.html", "<html><body>a</body><body>b</body></html>");
  auto script = gen.Write("sub/run.sh", "#!/bin/sh\n");
  fs::permissions(script, fs::perms(0750));
  // About 400 days back, so a copy stamped with the current time cannot pass for one that kept the
  // source's time.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(script, old);
  target.Write("keep.txt", "mine");
  target.Write("sub/run.sh", "old");
  target.Write("OfflineApp.manifest", "CACHE MANIFEST");
  target.Write("OfflineApp.appcache", "CACHE MANIFEST");

  const std::string index = CopyDeployment(gen.str(), target.str(), 8123);
  EXPECT_EQ(index, (target.path() / "index.html").string());
  EXPECT_FALSE(fs::exists(gen.path()));
  auto tree = test::Tree(target.path());
  EXPECT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree["keep.txt"], "mine");
  EXPECT_EQ(tree["sub/run.sh"], "#!/bin/sh\n");
  EXPECT_EQ(fs::status(target.path() / "sub" / "run.sh").permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_EQ(fs::last_write_time(target.path() / "sub" / "run.sh"), old);
  // This text takes the place of a closing body tag and ends with that tag itself. The page above
  // has two of them, so the script is expected twice.
  const std::string page =
      "\n"
      "            <script>\n"
      "            var ws = new WebSocket('ws://127.0.0.1:8123/');\n"
      "            ws.addEventListener('message', function (event) {\n"
      "              if (event.data === 'refresh') {\n"
      "                document.location.reload(true);\n"
      "              }\n"
      "            });\n"
      "            </script>\n"
      "            </body>\n"
      "            ";
  EXPECT_EQ(tree["index.html"], "<html><body>a" + page + "<body>b" + page + "</html>");
}

// A run again with some files the same: those keep their time (and get the
// source's mode), the changed ones are replaced, the page with its script
// is written only when it differs.
TEST(LocalCopy, UnchangedFilesAreNotRewritten) {
  test::TempDir target;
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  auto generate = [&](const std::string& app, const std::string& page) {
    auto gen = std::make_unique<test::TempDir>();
    gen->Write("index.html", "<body>" + page + "</body>");
    gen->Write("lib/same.js", "same");
    gen->Write("app.js", app);
    return gen;
  };
  auto first = generate("one", "p");
  CopyDeployment(first->str(), target.str(), 8123);
  // Ageing the whole target makes any later rewrite visible as a changed time.
  for (const char* name : {"index.html", "lib/same.js", "app.js"}) fs::last_write_time(target.path() / name, old);
  // Differs from the 0644 given to the second source below, so the mode must be brought in line
  // even though the file's content is not written again.
  fs::permissions(target.path() / "lib" / "same.js", fs::perms(0600));

  auto second = generate("two", "p");
  fs::permissions(second->path() / "lib" / "same.js", fs::perms(0644));
  CopyDeployment(second->str(), target.str(), 8123);
  EXPECT_EQ(fs::last_write_time(target.path() / "lib" / "same.js"), old);
  EXPECT_EQ(fs::status(target.path() / "lib" / "same.js").permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_EQ(fs::last_write_time(target.path() / "index.html"), old) << "the same page with the same script";
  EXPECT_NE(fs::last_write_time(target.path() / "app.js"), old);
  EXPECT_EQ(test::ReadFile(target.path() / "app.js"), "two");

  // This time app.js stays "two" and only the page changes, from "p" to "q", so index.html has to
  // be rewritten and get its script again.
  auto third = generate("two", "q");
  CopyDeployment(third->str(), target.str(), 8123);
  EXPECT_NE(fs::last_write_time(target.path() / "index.html"), old);
  // rfind with position 0 can match only at the start, so this checks that the page begins with
  // the new body.
  EXPECT_EQ(test::ReadFile(target.path() / "index.html").rfind("<body>q", 0), 0u);
  EXPECT_NE(test::ReadFile(target.path() / "index.html").find("ws://127.0.0.1:8123/"), std::string::npos);
}

// Ports -1 and 0 both mean that no hot-reload server is there, so the page is copied as it is,
// into folders created on the way.
TEST(LocalCopy, NoScriptWithoutAPortAndAFailedTargetIsADeployError) {
  for (int port : {-1, 0}) {
    test::TempDir gen, target;
    gen.Write("index.html", "<body></body>");
    CopyDeployment(gen.str(), (target.path() / "new" / "deep").string(), port);
    EXPECT_EQ(test::ReadFile(target.path() / "new" / "deep" / "index.html"), "<body></body>");
  }
  test::TempDir gen, target;
  gen.Write("index.html", "x");
  target.Write("file", "x");
  // "file" is a regular file, so no folder can be created below it.
  const std::string bad = (target.path() / "file" / "below").string();
  test::LogCapture log;
  try {
    CopyDeployment(gen.str(), bad, -1);
    FAIL();
  } catch (const DeployError& e) {
    EXPECT_EQ(e.data(), bad);
  }
  EXPECT_TRUE(log.Contains("Could not create deployment path: " + bad + " - "));
}

// A deployment onto a file system that fills up: the message names the
// target file and the reason, and the target folder is as it was found (no
// file half replaced, no temporary, no folder of the copy). On a real tmpfs
// of 128 KiB, mounted in a mount namespace of a child process of its own.
TEST(LocalCopy, AFullDiskIsToldAndLeavesTheTargetAsItWas) {
  // These folders belong to the parent. The child works on its own copies of the objects after the
  // fork and must not run their destructors.
  test::TempDir gen, mountPoint, results;
  gen.Write("index.html", "<body>new</body>");
  gen.Write("a.js", "new a");
  // 400 KiB can never fit into the 128 KiB file system, while the small files around it can, so
  // the copy fails with part of its work possibly done.
  gen.Write("lib/big.bin", std::string(400 << 10, 'b'));
  gen.Write("lib/small.js", "new small");
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(out[0]);
    // Sends one answer and leaves with _exit, which skips destructors and the test framework's
    // shutdown. A normal exit would run the parent's cleanup a second time from the child.
    auto say = [&](const std::string& text) {
      (void)!::write(out[1], text.data(), text.size());
      ::_exit(0);
    };
    try {
      // Making every mount private first keeps the tmpfs from spreading to the namespace the child
      // came from. Without the rights for this the test is skipped, not failed.
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=128k") != 0)
        say("skip: cannot mount a tmpfs here");
      const fs::path target = mountPoint.path() / "www";
      fs::create_directories(target);
      std::ofstream(target / "index.html") << "<body>old</body>";
      std::ofstream(target / "a.js") << "old a";
      std::ofstream(target / "mine.txt") << "the user's";
      const auto before = test::Tree(target);
      std::string told = "no failure";
      try {
        CopyDeployment(gen.str(), target.string(), 8123);
      } catch (const DeployError& e) {
        told = std::string("Deployment failed - ") + e.source() + ": " + e.data();
      }
      // Tree lists files only, so a leftover empty "lib" folder would not show in it. This walk
      // counts folders too: 3 stands for index.html, a.js and mine.txt and nothing else.
      std::vector<std::string> names;
      for (const auto& e : fs::recursive_directory_iterator(target)) names.push_back(e.path().filename().string());
      say(told + "\n" + (test::Tree(target) == before ? "same" : "changed") + "\n" + std::to_string(names.size()));
    } catch (const std::exception& e) {
      say(std::string("error: ") + e.what());
    }
    say("error: no answer");
  }
  ::close(out[1]);
  std::string said;
  char buf[4096];
  // Ends when the child exits, which works only because the parent has closed its own write end;
  // otherwise read would wait forever.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (said.rfind("skip: ", 0) == 0) GTEST_SKIP() << said;
  const std::string www = (mountPoint.path() / "www").string() + "/";
  EXPECT_THAT(said, ::testing::HasSubstr("Deployment failed - No space left on device: " + www));
  EXPECT_THAT(said, ::testing::HasSubstr(" (the deployment folder was left as it was)\nsame\n3"));
  // The message must name the target file and not the temporary source folder.
  EXPECT_THAT(said, ::testing::Not(::testing::HasSubstr(gen.str())));
}

// Without a project, or with deploy_global set, the global values apply; otherwise the project's
// deploy_ values do. An empty global port and protocol turn into "21" and "ftp".
TEST(DeploySettings, GlobalOrProjectAndTheLocationText) {
  std::map<std::string, std::string> global = {
      {"server", "g.example"}, {"path", "/www"}, {"userName", "gu"}, {"password", "gp"},    {"key", ""},
      {"localPath", "/out"},   {"port", ""},     {"protocol", ""},   {"deploymode", "sftp"}};
  nlohmann::ordered_json own = {{"deploy_global", false},    {"deploy_server", "p.example"}, {"deploy_path", "site"},
                                {"deploy_userName", "pu"},   {"deploy_password", "in-file"}, {"deploy_port", "2222"},
                                {"deploy_protocol", "sftp"}, {"deploy_localPath", "/p"},     {"deploy_key", "/k"}};
  auto g = MakeDeploySettings(&global, nullptr);
  EXPECT_EQ(g.server, "g.example");
  EXPECT_EQ(g.password, "gp");
  EXPECT_EQ(g.port, "21");
  EXPECT_EQ(g.protocol, "ftp");
  // Keeps all of the project's own values, so the result shows that the flag alone decides.
  nlohmann::ordered_json globalProject = own;
  globalProject["deploy_global"] = true;
  EXPECT_EQ(MakeDeploySettings(&global, &globalProject).server, "g.example");
  auto p = MakeDeploySettings(&global, &own);
  EXPECT_EQ(p.server, "p.example");
  EXPECT_EQ(p.port, "2222");
  EXPECT_EQ(p.key, "/k");
  EXPECT_EQ(p.password, "");  // from the credential store, not from the file

  struct {
    const char* mode;
    const char* text;
  } cases[] = {{"local", "Deploy Location: /out"},
               {"sftp", "Deploy Location: g.example:/www"},
               {"gale", "Deploy Location: Gale"},
               {"desktop", "Deploy Location: Desktop"},
               {"ftp", ""},
               {"", ""}};
  // The mode comes from the global map on each call, while server and path come from the settings.
  // Modes without a location, such as "ftp" or an empty one, give an empty text.
  for (const auto& c : cases) {
    global["deploymode"] = c.mode;
    EXPECT_EQ(DeployLocationText(&global, g), c.text) << c.mode;
  }
  // Without a folder the local deploy lands below the current folder.
  global["deploymode"] = "local";
  g.localPath.clear();
  EXPECT_EQ(DeployLocationText(&global, g), "Deploy Location: " + std::filesystem::current_path().string());
  global.erase("deploymode");
  EXPECT_EQ(DeployLocationText(&global, g), "");
  EXPECT_EQ(DeployLocationText(nullptr, g), "");
}
