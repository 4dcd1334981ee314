/*
 * Runs a small WebSocket hub on one thread around a poll loop. start() makes a wake-up pipe and
 * the thread, which binds its listeners, publishes the port and enters Run. A connection collects
 * bytes until its upgrade request is complete; after that its bytes are parsed as frames, and
 * texts are queued to the open clients. Queued output leaves at the top of the next turn, where
 * finished clients are also closed. Other threads touch only atomics and the pipe: they set a flag
 * first, then write a byte, so the woken loop finds the flag set.
 */
#include "net/HotReloadServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Digest.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("HotReload"); }
using Clock = std::chrono::steady_clock;
// Bounds a request whose closing blank line has not arrived yet; handshake drops the connection
// once that many bytes are waiting.
constexpr size_t MAX_REQUEST = 16384;

// Builds an unmasked, unfragmented frame: 0x80 is the final-fragment bit, and the length takes
// one, three or nine bytes, high byte first. "refresh" (7 bytes) with opcode 1 starts 0x81 0x07; a
// payload of 300 bytes has the length bytes 126, 1, 44, as 300 = 1 * 256 + 44.
std::string Frame(int opcode, const std::string& payload) {
  std::string f(1, static_cast<char>(0x80 | opcode));
  size_t n = payload.size();
  if (n < 126) {
    f += static_cast<char>(n);
  } else if (n < 65536) {
    f += static_cast<char>(126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 0xff);
  } else {
    f += static_cast<char>(127);
    for (int i = 7; i >= 0; --i) f += static_cast<char>((static_cast<uint64_t>(n) >> (8 * i)) & 0xff);
  }
  return f + payload;
}

// A close frame with its status code.
std::string CloseFrame(int code) {
  return Frame(8, std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)});
}
constexpr int CLOSE_PROTOCOL_ERROR = 1002, CLOSE_INVALID_DATA = 1007;

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool ValidUtf8(const std::string& s) {
  auto b = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    const unsigned c = b[i];
    size_t len;
    // The bounds for the second byte, narrowed below for four lead bytes. That is how overlong
    // forms, surrogates and too large code points fall out: E0 80 80 fails because 80 is below A0,
    // and ED A0 80 because A0 is above 9F. Lead bytes C0, C1 and F5 upwards match no branch.
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // Must come before the reads below: a sequence cut off by the end of the text is invalid, not
    // read past.
    if (i + len > n) return false;
    if (b[i + 1] < lo || b[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if (b[i + k] < 0x80 || b[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Searches from the first line break on, so the request line is never taken for a header. Names
// compare without regard to case, the first match wins, and blanks around the value go. A missing
// header and an empty one both give "".
std::string HeaderValue(const std::string& request, const std::string& name) {
  size_t pos = 0;
  while ((pos = request.find("\r\n", pos)) != std::string::npos) {
    pos += 2;
    size_t colon = request.find(':', pos);
    size_t end = request.find("\r\n", pos);
    // A colon past this line's end belongs to a later header, so a line without its own colon is
    // skipped.
    if (colon == std::string::npos || colon > end) continue;
    if (Lower(request.substr(pos, colon - pos)) != Lower(name)) continue;
    std::string v = request.substr(colon + 1, end - colon - 1);
    auto a = v.find_first_not_of(" \t"), b = v.find_last_not_of(" \t");
    return a == std::string::npos ? "" : v.substr(a, b - a + 1);
  }
  return {};
}

// "host" or "host:port" with a loopback host.
bool LoopbackHost(const std::string& hostHeader) {
  std::string h = Lower(hostHeader);
  // An IPv6 host has colons of its own, so it cannot be cut at the first one as below. "[::1]" and
  // "[::1]:8080" pass, while "[::1]x" does not.
  if (h.rfind("[::1]", 0) == 0) return h.size() == 5 || h[5] == ':';
  auto colon = h.find(':');
  std::string name = h.substr(0, colon);
  return name == "127.0.0.1" || name == "localhost";
}

bool AllowedOrigin(const std::string& origin, int staticPort) {
  if (staticPort <= 0) return false;
  const std::string port = ":" + std::to_string(staticPort);
  const std::string o = Lower(origin);
  return o == "http://127.0.0.1" + port || o == "http://localhost" + port;
}
}  // namespace

// Lives on the stack of the server's thread, so sockets and buffers need no lock.
struct HotReloadServer::Impl {
  struct Client {
    int fd;
    bool open = false;     // handshake done
    bool closing = false;  // send what is queued, then drop
    bool dead = false;     // drop without sending
    Clock::time_point since = Clock::now();
    std::string in{}, out{};
  };
  std::vector<int> listeners;  // 127.0.0.1, then ::1 where there is one
  std::list<Client> clients;
  Clock::time_point acceptPausedUntil{};
};

// The join comes before the pipe is closed, because the thread polls and drains that pipe until it
// ends.
HotReloadServer::~HotReloadServer() {
  stop();
  if (thread_.joinable()) thread_.join();
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

void HotReloadServer::Wake() {
  if (wake_[1] < 0) return;
  char x = 1;
  (void)!::write(wake_[1], &x, 1);  // a full pipe already wakes the thread
}

void HotReloadServer::reload() {
  if (open_ == 0) return;
  // A flag, not a counter: several calls before the thread's next turn result in one "refresh".
  reload_ = true;
  Wake();
}

void HotReloadServer::stop() {
  stop_ = true;
  Wake();
}

void HotReloadServer::start(double wait) {
  if (thread_.joinable()) return;
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    Log().Error("The hot-reload server could not make its wake-up pipe");
    return;
  }
  // Shared between both sides because start() may time out and return while the thread still has
  // to lock and notify; a local of start() would be gone by then.
  auto bound = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  thread_ = std::thread([this, bound] {
    log::GuardThread("HotReload", [&] {
      Impl impl;
      const int port = Listen(impl);
      if (port < 0) {
        Log().Error("The hot-reload server could not bind a port");
        return;
      }
      {
        // Setting the port under the lock keeps the notice from falling between the waiter's test
        // of port_ and its going to sleep.
        std::lock_guard lock(bound->first);
        port_ = port;
      }
      bound->second.notify_all();
      Run(impl);
      for (auto& c : impl.clients) ::close(c.fd);
      for (int fd : impl.listeners) ::close(fd);
      open_ = 0;
    });
  });
  std::unique_lock lock(bound->first);
  bound->second.wait_for(lock, std::chrono::duration<double>(wait), [this] { return port_ >= 0; });
  if (port_ < 0) Log().Warning("The hot-reload server has no port yet");
}

namespace {
int Bound(int family, const sockaddr* a, socklen_t len) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int one = 1;
  // Keeps the IPv6 socket off the IPv4 side, so that both listeners can hold the same port number.
  if (family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  if (::bind(fd, a, len) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

// 127.0.0.1 on a free port, then ::1 on the same one; a port some other
// program holds on ::1 makes it try another. A machine without ::1 serves
// 127.0.0.1 only. Answers the port, or -1.
int HotReloadServer::Listen(Impl& impl) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    // The zeroed port asks the system for a free one; getsockname then writes the chosen port back
    // into `a`.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int v4 = Bound(AF_INET, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (v4 < 0) return -1;
    if (::getsockname(v4, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ::close(v4);
      return -1;
    }
    sockaddr_in6 a6{};
    a6.sin6_family = AF_INET6;
    a6.sin6_addr = in6addr_loopback;
    // Copied as it is, since both fields are in network byte order.
    a6.sin6_port = a.sin_port;
    int v6 = Bound(AF_INET6, reinterpret_cast<sockaddr*>(&a6), sizeof a6);
    if (v6 < 0 && errno == EADDRINUSE) {
      ::close(v4);
      continue;
    }
    impl.listeners = {v4};
    if (v6 >= 0) impl.listeners.push_back(v6);
    return ntohs(a.sin_port);
  }
  return -1;
}

void HotReloadServer::Run(Impl& impl) {
  using Client = Impl::Client;
  // Only appends; the sending happens in the main loop. A closing client takes nothing more, so
  // its close frame or error reply stays the last thing sent. Past maxQueued the output is
  // discarded and the client marked dead. Clearing `in` also ends a frames() loop that is working
  // on this very client.
  auto queue = [&](Client& c, const std::string& frame) {
    if (c.closing) return;
    c.out += frame;
    if (c.out.size() > limits_.maxQueued) {
      Log().Debug("Dropping a hot-reload client that does not read");
      c.closing = true;
      c.out.clear();
      c.in.clear();
      c.dead = true;
    }
  };
  auto broadcast = [&](const std::string& text) {
    const std::string f = Frame(1, text);
    for (auto& c : impl.clients)
      if (c.open) queue(c, f);
  };
  // Whole frames from a client; false drops it.
  auto frames = [&](Client& c) -> bool {
    for (;;) {
      // An incomplete frame stays in the buffer untouched and is parsed again from its first byte
      // when more has arrived.
      if (c.in.size() < 2) return true;
      auto b = reinterpret_cast<const unsigned char*>(c.in.data());
      const unsigned b0 = b[0];
      const bool fin = b[0] & 0x80;
      const int opcode = b[0] & 0x0f;
      const bool masked = b[1] & 0x80;
      uint64_t len = b[1] & 0x7f;
      size_t head = 2;
      if (len == 126) {
        if (c.in.size() < 4) return true;
        len = (uint64_t(b[2]) << 8) | b[3];
        head = 4;
      } else if (len == 127) {
        if (c.in.size() < 10) return true;
        len = 0;
        for (int i = 0; i < 8; ++i) len = (len << 8) | b[2 + i];
        head = 10;
      }
      // Client frames must be masked and come in one piece. The length is checked before it is
      // added to anything, so a huge 64-bit value cannot overflow the sums below.
      if (!masked || !fin || len > limits_.maxFrame) return false;
      if (c.in.size() < head + 4 + len) return true;
      std::string payload = c.in.substr(head + 4, len);
      // Unmasks with the four key bytes in turn: payload byte 5 uses key byte 1.
      for (size_t i = 0; i < payload.size(); ++i) payload[i] ^= c.in[head + (i % 4)];
      // The frame leaves the buffer before it is acted on, so each pass of the loop starts at a
      // frame boundary. Binary frames and pongs (opcodes 2 and 10) match no case below and are
      // dropped without an answer.
      c.in.erase(0, head + 4 + len);
      // A frame no page sends closes its sender only; nothing of it is passed on.
      auto refuse = [&](int code) {
        // Queued before `closing` is set, as queue() ignores a closing client.
        queue(c, CloseFrame(code));
        c.closing = true;
        c.in.clear();
        return true;
      };
      const bool reserved =
          (b0 & 0x70) || (opcode >= 3 && opcode <= 7) || opcode >= 11 || opcode == 0 || (opcode >= 8 && len > 125);
      if (reserved) return refuse(CLOSE_PROTOCOL_ERROR);
      if (opcode == 8) {
        queue(c, Frame(8, ""));
        c.closing = true;
        return true;
      }
      if (opcode == 9) queue(c, Frame(10, payload));
      if (opcode == 1) {
        if (!ValidUtf8(payload)) return refuse(CLOSE_INVALID_DATA);
        // The sender is among the open clients, so it receives its own text too.
        broadcast(payload);
      }
    }
  };
  auto openCount = [&] {
    size_t n = 0;
    for (auto& c : impl.clients) n += c.open && !c.closing && !c.dead;
    return n;
  };
  // A connection that has not upgraded holds no client's place; when too
  // many wait, the one that waited longest goes, one that sent nothing yet
  // before one whose request is under way.
  auto makeRoomForPending = [&] {
    size_t pending = 0;
    Client *oldest = nullptr, *oldestSilent = nullptr;
    for (auto& c : impl.clients) {
      if (c.open || c.closing || c.dead) continue;
      // New connections are appended to the list, so the first pending one found is also the
      // oldest.
      if (!oldest) oldest = &c;
      if (!oldestSilent && c.in.empty()) oldestSilent = &c;
      ++pending;
    }
    if (pending < limits_.maxPending) return;
    // Only marked here; the main loop closes it at its next turn. Marked ones no longer count as
    // pending, so with a limit of 128 each further arrival in the same burst picks another one.
    if (Client* go = oldestSilent ? oldestSilent : oldest) go->dead = true;
  };
  // Returns false only for an overlong unfinished request, which drops the connection at once. A
  // refusal returns true, so that the queued reply is still sent before the close.
  auto handshake = [&](Client& c) -> bool {
    auto end = c.in.find("\r\n\r\n");
    if (end == std::string::npos) return c.in.size() < MAX_REQUEST;
    // Keeps the line break of the last header, which HeaderValue needs to find that line's end.
    const std::string head = c.in.substr(0, end + 2);
    const std::string key = HeaderValue(head, "Sec-WebSocket-Key");
    const int staticPort = originPort_ ? originPort_() : -1;
    if (!LoopbackHost(HeaderValue(head, "Host")) || !AllowedOrigin(HeaderValue(head, "Origin"), staticPort)) {
      Log().Debug("Refused a hot-reload connection from another origin");
      queue(c, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      c.closing = true;
      return true;
    }
    if (key.empty()) {
      queue(c, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      c.closing = true;
      return true;
    }
    // Checked again besides the check at accept, because many connections may have been let in as
    // pending before the places filled up.
    if (openCount() >= limits_.maxClients) {
      queue(c, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      c.closing = true;
      return true;
    }
    // The protocol has the server hash the client's key with this fixed text, which proves to the
    // client that the upgrade was understood.
    const std::string accept = Base64Encode(Sha1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"));
    queue(c,
          "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Accept: " +
              accept + "\r\n\r\n");
    c.in.erase(0, end + 4);
    c.open = true;
    // The same read may have brought frames behind the request; they are handled now, since poll
    // would not report bytes already taken from the socket.
    return frames(c);
  };

  std::vector<pollfd> fds;
  std::vector<Client*> polled;
  while (!stop_) {
    // Comes before the flush, so that "refresh" goes out in this same turn.
    if (reload_.exchange(false)) broadcast("refresh");
    // Flush what can go without waiting; drop dead and finished clients.
    for (auto it = impl.clients.begin(); it != impl.clients.end();) {
      Client& c = *it;
      bool drop = c.dead;
      if (!drop && !c.out.empty()) {
        // May send only part of the queue; the rest stays and POLLOUT is asked for below.
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
          c.out.erase(0, static_cast<size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
          drop = true;
      }
      if (!drop && c.closing && c.out.empty()) drop = true;
      if (!drop && !c.open && Clock::now() - c.since > std::chrono::seconds(limits_.handshakeSeconds)) drop = true;
      if (drop) {
        ::close(c.fd);
        it = impl.clients.erase(it);
      } else {
        ++it;
      }
    }
    open_ = openCount();

    fds.clear();
    polled.clear();
    fds.push_back({wake_[0], POLLIN, 0});
    const bool acceptOn = Clock::now() >= impl.acceptPausedUntil;
    // poll skips a negative descriptor. The paused listener keeps its slot, so the clients'
    // entries still begin at `first`.
    for (int fd : impl.listeners) fds.push_back({acceptOn ? fd : -1, POLLIN, 0});
    const size_t first = fds.size();
    bool handshaking = false;
    for (auto& c : impl.clients) {
      short ev = c.closing ? 0 : POLLIN;
      if (!c.out.empty()) ev |= POLLOUT;
      fds.push_back({c.fd, ev, 0});
      polled.push_back(&c);
      handshaking = handshaking || !c.open;
    }
    // With no handshake pending and accepting on, only events wake the loop. A handshake needs a
    // look each second for its time limit, as a silent connection causes no event; a pause needs
    // one every 100 ms to notice its end.
    int timeout = acceptOn ? (handshaking ? 1000 : -1) : 100;
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      Log().Error(Fmt("The hot-reload server stopped: poll failed ({})", errno));
      return;
    }
    if (fds[0].revents) {
      // Empties the pipe before the flags are read again at the top of the loop; a byte written
      // later wakes the next poll.
      char buf[256];
      while (::read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    for (size_t l = 0; l < impl.listeners.size(); ++l) {
      if (!(fds[1 + l].revents & POLLIN)) continue;
      // At most 16 connections per listener and turn, so that a burst of them does not hold up the
      // clients.
      for (int i = 0; i < 16; ++i) {
        int fd = ::accept4(impl.listeners[l], nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
          if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Out of descriptors: wait a little instead of spinning on a
            // listener that stays readable.
            Log().Warning("The hot-reload server ran out of file descriptors");
            impl.acceptPausedUntil = Clock::now() + std::chrono::milliseconds(500);
          }
          break;
        }
        if (openCount() >= limits_.maxClients) {
          ::close(fd);
          continue;
        }
        makeRoomForPending();
        // A std::list does not move its elements, so the pointers in `polled` stay valid. The new
        // client has no poll entry yet and is first read in the next turn.
        impl.clients.push_back(Client{fd});
      }
    }
    for (size_t i = 0; i < polled.size(); ++i) {
      Client& c = *polled[i];
      const short re = fds[first + i].revents;
      // A client may have been marked dead earlier in this turn, by makeRoomForPending or by a
      // broadcast that overfilled its queue.
      if (c.dead || !re) continue;
      if (re & (POLLERR | POLLNVAL)) {
        c.dead = true;
        continue;
      }
      if (re & (POLLIN | POLLHUP)) {
        char buf[16384];  // one read per turn, so a flooding client cannot starve the others
        ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
          c.dead = true;
          continue;
        }
        if (n > 0) {
          c.in.append(buf, static_cast<size_t>(n));
          bool keep = c.open ? frames(c) : handshake(c);
          if (!keep) c.dead = true;
        }
      }
    }
  }
}

}  // namespace kestrel
