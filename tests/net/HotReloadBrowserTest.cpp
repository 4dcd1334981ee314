/*
 * Takes one deployed page through connecting, reloading and closing, with a Node child process
 * driving the browser. The hot-reload server starts first, because CopyDeployment writes its port
 * into the page it puts below the static server's folder. After that the test and the child take
 * turns: a line from the child tells what the page did, and the server's client count, polled
 * until it matches, confirms it from the other side.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "TestSupport.h"
#include "platform/ChildProcess.h"
#include "net/HotReloadServer.h"
#include "net/LocalCopy.h"
#include "net/LocalServer.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {
// A generous bound: it only ends a hung run.
bool WaitClients(HotReloadServer& server, size_t n) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (server.clients() != n && std::chrono::steady_clock::now() < until) usleep(10000);
  return server.clients() == n;
}
}  // namespace

// A deployed page in real Chromium: it connects, reloads on reload(), and
// leaves the count when its tab closes.
TEST(HotReloadBrowser, PageReloadsAndLeaves) {
  const std::string node = (test::InstallTree() / "node" / "bin" / "node").string();
  LocalServer statics(node, (test::DataDir() / "node" / "local-server.js").string());
  HotReloadServer hot;
  // The callback asks for the port when it runs, so it can be set here although statics has not
  // started yet.
  hot.SetOriginPort([&] { return statics.port(); });
  hot.start();
  ASSERT_GT(hot.port(), 0);
  auto [port, folder] = statics.start(0);

  test::TempDir gen;
  gen.Write("index.html", "<html><head><title>t</title></head><body><p>hi</p></body></html>");
  CopyDeployment(gen.str(), (fs::path(folder) / "app").string(), hot.port());

  ChildOptions o;
  o.argv = {node, (test::SourceDir() / "tests" / "net" / "hot-reload-page.js").string(),
            "http://127.0.0.1:" + std::to_string(port) + "/app/"};
  o.pipeStdin = true;
  auto page = ChildProcess::Spawn(o);
  const auto limit = std::chrono::seconds(60);
  ASSERT_EQ(page->RequireLine(limit, "the page"), "load 1");
  ASSERT_TRUE(WaitClients(hot, 1));

  hot.reload();
  EXPECT_EQ(page->RequireLine(limit, "the page"), "load 2");
  EXPECT_TRUE(WaitClients(hot, 1));  // the reloaded page is connected again

  page->WriteStdin("close\n");
  EXPECT_EQ(page->RequireLine(limit, "the page"), "closed");
  EXPECT_TRUE(WaitClients(hot, 0));
  page->WriteStdin("exit\n");
  page->CloseStdin();
  // A result without an exit code becomes -1, so it fails this comparison as well.
  EXPECT_EQ(page->WaitFor(std::chrono::seconds(30)).value_or(-1), 0);
}
