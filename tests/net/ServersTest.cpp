/*
 * Runs the static file server and the hot-reload WebSocket server for real and talks to them over
 * loopback sockets. The static server is a Node script started through LocalServer and is queried
 * with HttpSend. The hot-reload server is driven by WsClient, which builds its handshake and
 * frames by hand so that tests can also send what a browser would not. Handshakes, drops and
 * relays happen while the test goes on, so tests wait with WaitClients until the expected clients
 * are counted before they act on them.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>

#include "TestSupport.h"
#include "base/Digest.h"
#include "net/HotReloadServer.h"
#include "net/LocalServer.h"
#include "platform/Http.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {
std::string Node() { return (test::InstallTree() / "node" / "bin" / "node").string(); }
std::string Script() { return (test::DataDir() / "node" / "local-server.js").string(); }

// Returns a descriptor that the caller must close. A failed connection is recorded as a test
// failure but does not stop the test. The receive limit of 5 seconds turns a silent server into a
// short read instead of a hang.
int Connect(int port, bool v6 = false) {
  int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  sockaddr_in6 a6{};
  a6.sin6_family = AF_INET6;
  a6.sin6_addr = in6addr_loopback;
  a6.sin6_port = a.sin_port;
  const int done = v6 ? ::connect(fd, reinterpret_cast<sockaddr*>(&a6), sizeof a6)
                      : ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (done != 0) ADD_FAILURE() << "no connection";
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// Collects at least the wanted number of bytes, and possibly more, since one recv may bring up to
// 4096. The result is shorter when the connection ends, fails or reaches its receive limit.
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

// The static server port the hot-reload servers of these tests accept pages of.
constexpr int STATIC_PORT = 8765;

// A WebSocket client: handshake, then masked text frames.
struct WsClient {
  // The handshake runs in the constructor, and whatever the server answers is kept in reply for
  // the test to judge. A refusal is therefore not an error here, and a connection closed without
  // an answer leaves reply empty.
  explicit WsClient(int port, const std::string& origin = "http://127.0.0.1:" + std::to_string(STATIC_PORT),
                    const std::string& host = "127.0.0.1", bool v6 = false)
      : fd(Connect(port, v6)) {
    std::string req = "GET / HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + origin +
                      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    ::send(fd, req.data(), req.size(), 0);
    // Read one byte at a time up to the blank line, so a frame that follows at once stays in the
    // socket for ReadText.
    std::string in;
    char c;
    while (in.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) in += c;
    reply = in;
  }
  ~WsClient() { ::close(fd); }
  void SendText(const std::string& text) { SendFrame(0x81, text); }
  // Lengths below 126 fit the second byte; longer ones put 126 there and the length in two bytes,
  // high byte first. A text of 1000 bytes gives 0xFE, 0x03, 0xE8. Payloads must stay below 65536
  // bytes, as the eight-byte form is not written. MSG_NOSIGNAL matters because tests go on sending
  // after the server has dropped them, and SIGPIPE would end the whole process.
  void SendFrame(unsigned char first, const std::string& text) {
    std::string f{char(first)};
    if (text.size() < 126) {
      f += char(0x80 | text.size());
    } else {
      f += char(0x80 | 126);
      f += char(text.size() >> 8);
      f += char(text.size() & 0xff);
    }
    // Clients must mask their payload in WebSocket. A fixed mask will do here, and the server has
    // to undo it before relaying the text.
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(mask, 4);
    for (size_t i = 0; i < text.size(); ++i) f += char(text[i] ^ mask[i % 4]);
    ::send(fd, f.data(), f.size(), MSG_NOSIGNAL);
  }
  // The payload of the next frame; bytes of later frames stay buffered.
  std::string ReadText() {
    // Asks the socket only for what is missing, and keeps any surplus in buffered for the next
    // call.
    auto need = [&](size_t n) {
      if (buffered.size() < n) buffered += Receive(fd, n - buffered.size());
      return buffered.size() >= n;
    };
    // Stands for a frame that did not arrive whole, whether the connection ended or the receive
    // limit passed. The opcode is never looked at, so the payload of a close frame is returned
    // like text.
    if (!need(2)) return "<nothing>";
    size_t len = static_cast<unsigned char>(buffered[1]) & 0x7f, head = 2;
    // 126 announces a two-byte length: 0x03, 0xE8 after it means 3 * 256 + 232 = 1000 bytes, and
    // the payload then starts at offset 4.
    if (len == 126) {
      if (!need(4)) return "<nothing>";
      len = (size_t(static_cast<unsigned char>(buffered[2])) << 8) | static_cast<unsigned char>(buffered[3]);
      head = 4;
    }
    if (!need(head + len)) return "<nothing>";
    std::string text = buffered.substr(head, len);
    buffered.erase(0, head + len);
    return text;
  }
  std::string buffered;
  int fd;
  std::string reply;
};
}  // namespace

// Paths that climb out are tried plain and percent-encoded, with the dots or the slashes encoded.
// The link case covers a path that looks harmless but resolves to a folder outside.
TEST(LocalServer, ServesItsFolderAndRefusesPathsOutOfIt) {
  LocalServer server(Node(), Script());
  auto [port, folder] = server.start(0);
  ASSERT_GT(port, 0);
  ASSERT_TRUE(fs::is_directory(folder));
  test::TempDir outside;
  outside.Write("secret.txt", "secret");
  std::ofstream(fs::path(folder) / "index.html") << "<p>hello</p>";
  fs::create_directory_symlink(outside.path(), fs::path(folder) / "link");
  std::string base = "http://127.0.0.1:" + std::to_string(port);
  struct Case {
    std::string path;
    long status;  // 0: refused, as 403 or 404
  } cases[] = {{"/", 200},
               {"/index.html", 200},
               {"/missing.js", 404},
               {"/../etc/passwd", 0},
               {"/%2e%2e/%2e%2e/etc/passwd", 0},
               {"/..%2f..%2fetc%2fpasswd", 0},
               {"/link/secret.txt", 403}};
  for (const auto& c : cases) {
    HttpRequest r;
    r.url = base + c.path;
    r.timeoutSeconds = 10;
    auto reply = HttpSend(r);
    if (c.status)
      EXPECT_EQ(reply.status, c.status) << c.path;
    else
      EXPECT_TRUE(reply.status == 403 || reply.status == 404) << c.path << " " << reply.status;
    if (c.status == 200) {
      EXPECT_EQ(reply.body, "<p>hello</p>");
    }
    EXPECT_EQ(reply.body.find("secret"), std::string::npos) << c.path;
  }
  // Stopping removes the served folder and frees the port, so the same address now refuses the
  // connection.
  server.stop();
  EXPECT_FALSE(fs::exists(folder));
  HttpRequest r;
  r.url = base + "/";
  r.timeoutSeconds = 5;
  EXPECT_THROW(HttpSend(r), HttpError);
}

// A Host header that is not this machine gets 403, even when it merely begins with 127.0.0.1.
// Redirects that add the trailing slash stay relative: with "./" in front, a path that decodes to
// "//evil.example/.." cannot be taken for the address of another host.
TEST(LocalServer, RefusesOtherHostsAndNeverLeadsOffTheMachine) {
  LocalServer server(Node(), Script());
  auto [port, folder] = server.start(0);
  test::TempDir outside;
  outside.Write("index.html", "secret");
  fs::create_directories(fs::path(folder) / "app");
  std::ofstream(fs::path(folder) / "app" / "index.html") << "app";
  fs::create_directories(fs::path(folder) / "leak");
  fs::create_symlink(outside.path() / "index.html", fs::path(folder) / "leak" / "index.html");
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  struct Case {
    std::string path, host;
    long status;
    std::string location;  // of a redirect
  } cases[] = {
      {"/app/", "", 200, ""},
      {"/app/", "localhost:" + std::to_string(port), 200, ""},
      {"/app/", "evil.example", 403, ""},
      {"/app/", "127.0.0.1.evil.example", 403, ""},
      {"/app", "", 301, "./app/"},
      {"/%2F%2Fevil.example%2F..", "", 301, "./%2F%2Fevil.example%2F../"},
      {"/leak/", "", 404, ""},
  };
  for (const auto& c : cases) {
    HttpRequest r;
    r.url = base + c.path;
    r.timeoutSeconds = 10;
    // An empty host leaves the header to the HTTP client, which names the address in the URL.
    if (!c.host.empty()) r.headers.push_back({"Host", c.host});
    auto reply = HttpSend(r);
    EXPECT_EQ(reply.status, c.status) << c.path << " " << c.host;
    EXPECT_EQ(reply.headers["location"], c.location) << c.path;
    EXPECT_EQ(reply.body.find("secret"), std::string::npos) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(reply.body, "app");
    }
  }
}

// The first server must stay alive throughout, since it is what holds the port the second one asks
// for.
TEST(LocalServer, TakenPortFallsBackAndLogs) {
  LocalServer first(Node(), Script());
  int taken = first.start(0).first;
  test::LogCapture capture;
  LocalServer second(Node(), Script());
  auto [port, folder] = second.start(taken);
  EXPECT_NE(port, taken);
  EXPECT_GT(port, 0);
  EXPECT_TRUE(capture.Contains("LocalServer - WARNING - Could not start the local server on port " +
                               std::to_string(taken) + ". Resetting port to 0."));
}

// The script's first output line is expected to be the port. Each stub breaks that in its own way,
// and after each failure there must be neither a running process nor a folder left.
TEST(LocalServer, BadFirstLinesFailAndLeaveNothing) {
  test::TempDir dir;
  struct Case {
    const char* name;
    const char* script;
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
    EXPECT_FALSE(server.running());
    EXPECT_TRUE(server.folder().empty());
  }
}

namespace {
// The origin port is set before start, so the check on pages is in place for the first connection.
// The server is handed out by pointer so that a test can end it early with reset.
std::unique_ptr<HotReloadServer> StartHotReload(HotReloadServer::Limits limits = {}) {
  auto server = std::make_unique<HotReloadServer>(limits);
  server->SetOriginPort([] { return STATIC_PORT; });
  server->start();
  EXPECT_GT(server->port(), 0);
  return server;
}

// A generous bound: it only ends a hung run.
bool WaitClients(HotReloadServer& server, size_t n) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (server.clients() != n && std::chrono::steady_clock::now() < until) usleep(10000);
  // Compared once more after the loop, so running out of time gives false and not a hang.
  return server.clients() == n;
}
}  // namespace

TEST(HotReloadServer, HandshakeRelayAndRefresh) {
  HotReloadServer idle;
  EXPECT_EQ(idle.port(), -1);
  idle.reload();  // no client, no loop: nothing happens

  auto server = StartHotReload();
  WsClient a(server->port()), b(server->port());
  EXPECT_NE(a.reply.find("101 Switching Protocols"), std::string::npos);
  // WsClient always sends the same key, and the accept value is computed from the key alone, so it
  // can be compared as a constant.
  EXPECT_NE(a.reply.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos) << a.reply;
  ASSERT_TRUE(WaitClients(*server, 2));
  server->reload();
  EXPECT_EQ(a.ReadText(), "refresh");
  EXPECT_EQ(b.ReadText(), "refresh");
  // A text is relayed to every client, its sender included.
  a.SendText("hello");
  EXPECT_EQ(b.ReadText(), "hello");
  EXPECT_EQ(a.ReadText(), "hello");
  ::shutdown(b.fd, SHUT_RDWR);
  EXPECT_TRUE(WaitClients(*server, 1));
}

// The origin needs a loopback name in any case of letters and exactly the static server's port:
// 87651, which merely begins with 8765, is refused. The Host must be a loopback name too, but its
// port does not matter.
TEST(HotReloadServer, OnlyPagesOfTheStaticServerMayConnect) {
  auto server = StartHotReload();
  const std::string port = std::to_string(STATIC_PORT);
  struct Case {
    std::string origin, host;
    bool accepted;
  } cases[] = {
      {"http://127.0.0.1:" + port, "127.0.0.1:1", true},
      {"http://localhost:" + port, "localhost", true},
      {"http://LOCALHOST:" + port, "[::1]:9", true},
      {"http://evil.example", "127.0.0.1", false},
      {"http://127.0.0.1:" + port + "1", "127.0.0.1", false},
      {"http://127.0.0.1", "127.0.0.1", false},
      {"null", "127.0.0.1", false},
      {"", "127.0.0.1", false},
      {"http://127.0.0.1:" + port, "evil.example", false},
      {"http://127.0.0.1:" + port, "127.0.0.1.evil.example", false},
  };
  for (const auto& c : cases) {
    WsClient client(server->port(), c.origin, c.host);
    if (c.accepted)
      EXPECT_NE(client.reply.find("101 Switching"), std::string::npos) << c.origin << " " << c.host;
    else
      EXPECT_NE(client.reply.find("403 Forbidden"), std::string::npos) << c.origin << " " << c.host;
  }
  // Host and origin are acceptable here, but without the upgrade headers the request is no
  // handshake and gets 400 instead of 403.
  int plain = Connect(server->port());
  std::string req = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1:" + port + "\r\n\r\n";
  ::send(plain, req.data(), req.size(), 0);
  EXPECT_NE(Receive(plain, 12).find("400 Bad Request"), std::string::npos);
  ::close(plain);
}

namespace {
// The largest send buffer the kernel gives a connection.
size_t SendBufferLimit() {
  // The file holds three numbers, the minimum, default and maximum size in bytes. If it cannot be
  // read, high stays 0 and 8 MiB is assumed.
  std::ifstream in("/proc/sys/net/ipv4/tcp_wmem");
  size_t low = 0, initial = 0, high = 0;
  in >> low >> initial >> high;
  return high ? high : size_t(8) << 20;
}

// Waits for `done`; the bound only ends a hung run.
bool WaitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < until) usleep(1000);
  return done();
}
}  // namespace

TEST(HotReloadServer, FloodingAndSilentClientsDoNotDelayReload) {
  // More than the kernel holds for a client that does not read, so that the
  // server keeps some of it queued; less than its queue limit, so that the
  // client stays.
  const size_t stuck = SendBufferLimit() + (1 << 20);
  HotReloadServer::Limits limits;
  // With the assumed 8 MiB, stuck is 9 MiB and the queue limit 18 MiB: a backlog of stuck bytes
  // overflows the kernel's buffer but not the queue.
  limits.maxQueued = 2 * stuck;
  auto server = StartHotReload(limits);
  WsClient silent(server->port()), flooder(server->port()), good(server->port());
  // A small receive buffer makes the silent client's side fill early, so its backlog builds up in
  // the server.
  int small = 4096;
  ::setsockopt(silent.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  // The usual 5 seconds could pass on a busy machine, and ReadText would then end the reader as if
  // the connection had closed.
  timeval hung{60, 0};
  ::setsockopt(good.fd, SOL_SOCKET, SO_RCVTIMEO, &hung, sizeof hung);
  ASSERT_TRUE(WaitClients(*server, 3));
  // The good client reads everything it gets, until its connection ends.
  std::atomic<size_t> received{0};
  std::atomic<bool> gotRefresh{false};
  // Ends only when ReadText returns "<nothing>", which is why the good connection is shut down
  // before the join below.
  std::thread reader([&] {
    for (;;) {
      std::string text = good.ReadText();
      if (text == "<nothing>") return;
      if (text == "refresh")
        gotRefresh = true;
      else
        ++received;
    }
  });
  // The flooder sends without reading; everything is relayed to all. Each
  // burst waits until the good client has it, so only the clients that do
  // not read build up a backlog.
  const std::string text(1000, 'x');
  size_t sent = 0;
  std::atomic<bool> flooding{true};
  // Sends 100 frames of 1000 bytes and succeeds once the good client has received all that was
  // sent so far. Clearing flooding ends the wait early, and the burst then counts as failed unless
  // everything had arrived. Only one thread at a time may call this, since sent is a plain
  // variable: first the test itself, then the flood thread until it is joined.
  auto burst = [&] {
    for (int i = 0; i < 100; ++i) flooder.SendText(text);
    sent += 100;
    return WaitFor([&] { return received >= sent || !flooding; }) && received >= sent;
  };
  // From here on a failure only clears flowing and skips the later steps. Leaving the test early
  // would destroy threads that were not joined, which ends the process.
  bool flowing = true;
  while (flowing && sent * text.size() < stuck) flowing = burst();
  // Taken while the backlog is still below the queue limit and checked at the end, after the
  // threads are joined.
  const size_t backlogged = server->clients();
  // The flood goes on while the page reloads.
  flooding = flowing;
  std::thread flood([&] {
    while (flooding && burst()) {
    }
  });
  const size_t before = received;
  // Waits for at least one more relayed text, so the reload falls into a flood that is under way.
  if (flowing) flowing = WaitFor([&] { return received > before; });
  if (flowing) server->reload();  // schedules only: waiting on the silent client would hang here
  if (flowing) {
    EXPECT_TRUE(WaitFor([&] { return gotRefresh.load(); }));
  }
  // Neither the flooder nor the silent client reads what it is sent: both
  // are dropped once their queues overflow; the reading client stays.
  if (flowing) {
    EXPECT_TRUE(WaitClients(*server, 1));
  }
  // Must come before the join, as both the flood loop and a burst waiting inside it watch this
  // flag.
  flooding = false;
  flood.join();
  ::shutdown(good.fd, SHUT_RDWR);
  reader.join();
  EXPECT_TRUE(flowing) << "the good client got " << received << " of " << sent;
  EXPECT_EQ(backlogged, 3u) << "a client was dropped before its queue was full";
}

TEST(HotReloadServer, CapsClientsAndFramesAndStopsWithoutWaitingOnClients) {
  HotReloadServer::Limits limits;
  limits.maxClients = 3;
  limits.maxFrame = 1000;
  auto server = StartHotReload(limits);
  std::vector<std::unique_ptr<WsClient>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<WsClient>(server->port()));
  ASSERT_TRUE(WaitClients(*server, 3));
  WsClient extra(server->port());
  // The fourth connection goes over maxClients and is closed without any HTTP answer, so not even
  // a refusal is read.
  EXPECT_EQ(extra.reply, "");  // closed at once
  // One byte over maxFrame, which costs the sender its connection. The read below gets no close
  // code, unlike after a malformed frame.
  clients[0]->SendText(std::string(1001, 'y'));
  EXPECT_TRUE(WaitClients(*server, 2));
  EXPECT_EQ(clients[0]->ReadText(), "<nothing>");
  // A client that stops reading holds queued data; ending the server does not wait on it.
  for (int i = 0; i < 50; ++i) clients[1]->SendText(std::string(900, 'z'));
  server.reset();
  // The server closed its sockets: a reader sees the end, not its own time limit.
  timeval hung{60, 0};
  ::setsockopt(clients[2]->fd, SOL_SOCKET, SO_RCVTIMEO, &hung, sizeof hung);
  char buf[4096];
  ssize_t n;
  // Texts relayed before the end are still delivered, so they are read away until recv reports the
  // end (0) or an error (-1).
  while ((n = ::recv(clients[2]->fd, buf, sizeof buf, 0)) > 0) {
  }
  EXPECT_EQ(n, 0) << "the connection did not end: " << std::strerror(errno);
}

// Many local connections that never send a handshake neither take the
// clients' places nor shut out a page that connects among them.
TEST(HotReloadServer, IdleConnectionsDoNotShutOutAPage) {
  auto server = StartHotReload();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(server->port()));
  std::vector<int> idle;
  for (int i = 0; i < 1000; ++i) {
    // Non-blocking, so that connect returns at once even when the server has not yet taken the
    // earlier connections.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);  // in progress or done; never a word sent
    idle.push_back(fd);
  }
  WsClient page(server->port());
  EXPECT_NE(page.reply.find("101 Switching"), std::string::npos) << page.reply;
  EXPECT_TRUE(WaitClients(*server, 1));
  server->reload();
  EXPECT_EQ(page.ReadText(), "refresh");
  for (int fd : idle) ::close(fd);
}

// A frame no page sends closes its sender with the protocol's code, and
// nothing of it reaches the other pages.
TEST(HotReloadServer, MalformedFramesCloseTheirSenderOnly) {
  // The other client stays connected through all cases, so the count goes from 1 to 2 and back to
  // 1 each time.
  auto server = StartHotReload();
  WsClient other(server->port());
  struct Case {
    const char* name;
    unsigned char first;
    std::string payload;
    int code;
  } cases[] = {
      {"text that is not UTF-8", 0x81, "ok \xE0\xA4", 1007}, {"an overlong form", 0x81, "\xC0\xAF", 1007},
      {"a surrogate", 0x81, "\xED\xA0\x80", 1007},           {"a reserved data opcode", 0x83, "x", 1002},
      {"a reserved control opcode", 0x8B, "x", 1002},        {"a reserved bit", 0xC1, "x", 1002},
      {"a continuation without a start", 0x80, "x", 1002},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WsClient sender(server->port());
    ASSERT_TRUE(WaitClients(*server, 2));
    sender.SendFrame(c.first, c.payload);
    const std::string close = sender.ReadText();
    // The close frame carries its code in two bytes, high byte first: 1007 is 0x03 0xEF and 1002
    // is 0x03 0xEA.
    EXPECT_EQ(close, std::string({char(c.code >> 8), char(c.code & 0xff)}));
    char after;
    EXPECT_EQ(::recv(sender.fd, &after, 1, 0), 0) << "the connection ends";
    EXPECT_TRUE(WaitClients(*server, 1));
  }
  // The other page got none of them; valid text beyond ASCII still passes.
  WsClient sender(server->port());
  ASSERT_TRUE(WaitClients(*server, 2));
  sender.SendText("caf\xC3\xA9 \xF0\x9F\x90\xA6");
  // Had any earlier frame been relayed, it would be read here first, so this one comparison covers
  // all the cases above.
  EXPECT_EQ(other.ReadText(), "caf\xC3\xA9 \xF0\x9F\x90\xA6");
}

// The server answers on every loopback address of the machine, on one port.
TEST(HotReloadServer, ListensOnIPv6LoopbackToo) {
  int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 a6{};
  a6.sin6_family = AF_INET6;
  a6.sin6_addr = in6addr_loopback;
  // Binding to ::1 with port 0 succeeds only where the address exists, so a machine without it
  // skips the test.
  const bool hasV6 = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&a6), sizeof a6) == 0;
  if (probe >= 0) ::close(probe);
  if (!hasV6) GTEST_SKIP() << "this machine has no ::1";
  auto server = StartHotReload();
  WsClient v6(server->port(), "http://localhost:" + std::to_string(STATIC_PORT), "[::1]", true);
  EXPECT_NE(v6.reply.find("101 Switching"), std::string::npos) << v6.reply;
  WsClient v4(server->port());
  ASSERT_TRUE(WaitClients(*server, 2));
  // Sent over IPv4 and read over IPv6, which shows that both addresses lead to the same set of
  // clients.
  v4.SendText("both");
  EXPECT_EQ(v6.ReadText(), "both");
}

TEST(HotReloadServer, RunningOutOfDescriptorsDoesNotSpin) {
  auto server = StartHotReload();
  std::vector<int> clients;
  // Created before the limit drops, because no socket could be opened once every descriptor is
  // taken.
  for (int i = 0; i < 4; ++i) clients.push_back(::socket(AF_INET, SOCK_STREAM, 0));
  rlimit old{};
  ::getrlimit(RLIMIT_NOFILE, &old);
  rlimit low = old;
  // The limit is one more than the highest descriptor allowed. If the last client has 12, it
  // becomes 13 and the clients stay usable.
  low.rlim_cur = static_cast<rlim_t>(*std::max_element(clients.begin(), clients.end()) + 1);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> fillers;  // every free descriptor below the limit taken
  for (int fd; (fd = ::dup(0)) >= 0;) fillers.push_back(fd);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(server->port()));
  // The kernel completes these connections from the listen queue, so they succeed while the server
  // has no descriptor to accept them with.
  for (int fd : clients) ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);  // queued, never accepted
  timespec t0{}, t1{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
  usleep(600000);
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
  // Descriptors and limit are given back before anything is checked, since both belong to the
  // whole process and later tests need them.
  for (int fd : fillers) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &old);
  const double cpu = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
  // A loop retrying accept without a pause would use up to 0.6 seconds of processor time in the
  // 0.6 seconds waited. The clock counts all threads of the process, the server's included.
  EXPECT_LT(cpu, 0.2);
  // Once descriptors are free again the queued clients are served.
  WsClient later(server->port());
  EXPECT_NE(later.reply.find("101 Switching"), std::string::npos);
  for (int fd : clients) ::close(fd);
}
