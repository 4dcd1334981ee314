/*
 * Runs the local web server and the hot reload server on real loopback ports and talks to them as
 * a client would. The local server is a Node.js script started as a child, whose first output line
 * has to be its port; tests cover its folder, its fallback from a taken port and failed starts.
 * The hot reload server is tested with a small WebSocket client that does its own handshake and
 * framing. Reads on these raw sockets have a time limit, so a silent server fails a test and does
 * not hang it.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "core/base/Digest.h"
#include "deploy/HotReloadServer.h"
#include "deploy/LocalServer.h"
#include "model/net/Http.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {
std::string Node() { return (test::InstallTree() / "node" / "bin" / "node").string(); }
std::string Script() { return (test::DataDir() / "node" / "local-server.js").string(); }

// The caller closes the descriptor. A failed connection is recorded as a test failure, yet the
// descriptor is still returned. The 5 second receive limit is what ends Receive when nothing
// comes.
int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "no connection";
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// May return more than asked for, as one recv takes up to 4096 bytes, or less when the peer closes
// or the time limit passes.
std::string Receive(int fd, size_t atLeast) {
  std::string in;
  char buf[4096];
  while (in.size() < atLeast) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<size_t>(n));
  }
  return in;
}

// A WebSocket client: handshake, then masked text frames.
struct WsClient {
  explicit WsClient(int port) : fd(Connect(port)) {
    std::string req = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    ::send(fd, req.data(), req.size(), 0);
    // Read one byte at a time to stop exactly at the blank line, so that the bytes of a first
    // frame stay in the socket for ReadText.
    std::string in;
    char c;
    while (in.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) in += c;
    reply = in;
  }
  ~WsClient() { ::close(fd); }
  // Builds one final text frame. The length shares its byte with the mask bit, so the text may
  // have at most 125 bytes: "hello" gives 0x80 | 5 = 0x85. Clients have to mask what they send,
  // here by XOR with four repeating bytes.
  void SendText(const std::string& text) {
    std::string f{char(0x81), char(0x80 | text.size())};
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(mask, 4);
    for (size_t i = 0; i < text.size(); ++i) f += char(text[i] ^ mask[i % 4]);
    ::send(fd, f.data(), f.size(), 0);
  }
  // Reads one short unmasked frame. The first read may already bring the payload, so what follows
  // the two header bytes is kept and only the rest is fetched: "refresh" is 9 bytes in all. Bytes
  // beyond the frame are dropped, so a frame has to be read before the next one is sent.
  std::string ReadText() {
    std::string head = Receive(fd, 2);
    if (head.size() < 2) return "<nothing>";
    size_t len = static_cast<unsigned char>(head[1]) & 0x7f;
    std::string rest = head.substr(2);
    if (rest.size() < len) rest += Receive(fd, len - rest.size());
    return rest.substr(0, len);
  }
  int fd;
  std::string reply;
};
}  // namespace

TEST(LocalServer, ServesItsFolderAndRefusesPathsOutOfIt) {
  LocalServer server(Node(), Script());
  // Port 0 lets the system choose a free port. The folder is known only from here on, so the files
  // are put into it afterwards.
  auto [port, folder] = server.start(0);
  ASSERT_GT(port, 0);
  ASSERT_TRUE(fs::is_directory(folder));
  test::TempDir outside;
  outside.Write("secret.txt", "secret");
  std::ofstream(fs::path(folder) / "index.html") << "<p>hello</p>";
  // A link inside the folder to a file outside it: the path in the URL looks harmless, so the
  // server has to judge where it leads.
  fs::create_directory_symlink(outside.path(), fs::path(folder) / "link");
  std::string base = "http://127.0.0.1:" + std::to_string(port);
  struct Case {
    std::string path;
    long status;  // 0: refused, as 403 or 404
  } cases[] = {{"/", 200}, {"/index.html", 200}, {"/missing.js", 404}, {"/../etc/passwd", 0},
               {"/%2e%2e/%2e%2e/etc/passwd", 0}, {"/..%2f..%2fetc%2fpasswd", 0}, {"/link/secret.txt", 403}};
  for (const auto& c : cases) {
    HttpRequest r;
    r.url = base + c.path;
    r.timeoutSeconds = 10;
    auto reply = HttpSend(r);
    if (c.status) EXPECT_EQ(reply.status, c.status) << c.path;
    else EXPECT_TRUE(reply.status == 403 || reply.status == 404) << c.path << " " << reply.status;
    if (c.status == 200) EXPECT_EQ(reply.body, "<p>hello</p>");
    // The word is both the file's content and part of its name, so a refusal that repeated the
    // path would fail here too.
    EXPECT_EQ(reply.body.find("secret"), std::string::npos) << c.path;
  }
  server.stop();
  // Stopping removes the folder, and the request below shows that the port no longer answers.
  EXPECT_FALSE(fs::exists(folder));
  HttpRequest r;
  r.url = base + "/";
  r.timeoutSeconds = 5;
  EXPECT_THROW(HttpSend(r), HttpError);
}

TEST(LocalServer, TakenPortFallsBackAndLogs) {
  LocalServer first(Node(), Script());
  // This server stays alive through the test, which is what keeps the port taken.
  int taken = first.start(0).first;
  test::LogCapture capture;
  LocalServer second(Node(), Script());
  auto [port, folder] = second.start(taken);
  EXPECT_NE(port, taken);
  EXPECT_GT(port, 0);
  EXPECT_TRUE(capture.Contains("LocalServer - WARNING - Could not start the local server on port " +
                               std::to_string(taken) + ". Resetting port to 0."));
}

TEST(LocalServer, BadFirstLinesFailAndLeaveNothing) {
  test::TempDir dir;
  struct Case {
    const char* name;
    const char* script;
    // A part of the exception's text that tells this failure from the others.
    const char* message;
  } cases[] = {
      {"not a port", "console.log('listening')", "instead of its port"},
      {"X twice", "console.log('X')", "could not serve on any port"},
      {"silent", "setInterval(() => {}, 1000)", "wrote no line within 300 ms"},
      {"ends", "process.exit(1)", "ended its output"},
  };
  for (const auto& c : cases) {
    auto script = dir.Write(std::string(c.name) + ".js", c.script).string();
    LocalServer server(Node(), script);
    // Node.js may be slow to start on a busy machine: only the silent case waits briefly.
    server.firstLineLimit = std::chrono::milliseconds(std::string(c.name) == "silent" ? 300 : 20000);
    try {
      server.start(0);
      ADD_FAILURE() << c.name;
    } catch (const LocalServerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    // A failed start leaves no running child and no folder name behind.
    EXPECT_FALSE(server.running());
    EXPECT_TRUE(server.folder().empty());
  }
}

TEST(HotReloadServer, HandshakeRelayAndRefresh) {
  HotReloadServer server;
  // The port reads as -1 until the server is started.
  EXPECT_EQ(server.port(), -1);
  server.start();
  ASSERT_GT(server.port(), 0);
  WsClient a(server.port()), b(server.port());
  EXPECT_NE(a.reply.find("101 Switching Protocols"), std::string::npos);
  EXPECT_NE(a.reply.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos) << a.reply;
  // A client can have its handshake reply before the server counts it, so the count is polled, for
  // about a second at most (100 times 10 ms). A reload sent too early could miss one of them.
  for (int i = 0; i < 100 && server.clients() < 2; ++i) usleep(10000);
  ASSERT_EQ(server.clients(), 2u);
  server.reload();
  // Both clients read the refresh before anything else is sent, because ReadText keeps nothing
  // over for its next call.
  EXPECT_EQ(a.ReadText(), "refresh");
  EXPECT_EQ(b.ReadText(), "refresh");
  a.SendText("hello");
  // A message goes to every connected client, the sender included.
  EXPECT_EQ(b.ReadText(), "hello");
  EXPECT_EQ(a.ReadText(), "hello");

  // A plain request without the upgrade headers is answered with an error.
  int plain = Connect(server.port());
  std::string req = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  ::send(plain, req.data(), req.size(), 0);
  EXPECT_NE(Receive(plain, 12).find("400 Bad Request"), std::string::npos);
  ::close(plain);
}
