/*
 * Serves hot-reload WebSocket clients from one thread that owns their sockets and buffers. Output
 * is queued per client and sent at the head of each turn, as far as the socket takes it, so a slow
 * reader does not hold up the rest. Other threads only set a flag and write to the wake-up pipe;
 * the loop acts on the flags in its next turn. A connection passes a host, origin and key check
 * before it counts as open, and clients are marked for removal first and erased in one place only.
 */
#include "deploy/net/HotReloadServer.h"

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

#include "core/base/Digest.h"
#include "core/base/StrFormat.h"
#include "core/base/TarnLog.h"

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("HotReload"); }
using Clock = std::chrono::steady_clock;
constexpr size_t MAX_REQUEST = 16384;

// Server frames are final and unmasked. Up to 125 the length fits the second byte; 126 bytes are
// written as 7E 00 7E, and 65536 bytes as 7F followed by an eight-byte length.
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

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string HeaderValue(const std::string& request, const std::string& name) {
  size_t pos = 0;
  while ((pos = request.find("\r\n", pos)) != std::string::npos) {
    pos += 2;
    size_t colon = request.find(':', pos);
    size_t end = request.find("\r\n", pos);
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
  // The bracketed IPv6 form contains colons, so it is tested before the cut at the first colon.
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

// Lives on the server thread's stack while Run works, so its members need no lock.
struct HotReloadServer::Impl {
  struct Client {
    int fd;
    bool open = false;  // handshake done
    bool closing = false;  // send what is queued, then drop
    bool dead = false;     // drop without sending
    Clock::time_point since = Clock::now();
    std::string in, out;
  };
  int listen = -1;
  // A list keeps its elements in place, so the pointers taken for poll stay valid when new clients
  // are appended in the same turn.
  std::list<Client> clients;
  Clock::time_point acceptPausedUntil{};
};

// stop() comes first, or the join would wait on a loop that has no reason to end. The pipe is
// closed last because the thread polls it.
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

// The flag is set before the wake-up, so the woken thread finds it. Several calls before the
// thread's next turn become one refresh.
void HotReloadServer::reload() {
  if (open_ == 0) return;
  reload_ = true;
  Wake();
}

void HotReloadServer::stop() {
  stop_ = true;
  Wake();
}

void HotReloadServer::start(double wait) {
  if (thread_.joinable()) return;
  // Both ends are non-blocking: Wake must not stall on a full pipe, and Run reads until the pipe
  // is empty.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    Log().Error("The hot-reload server could not make its wake-up pipe");
    return;
  }
  // Held by both sides, because the thread may still lock and notify after a timed-out start() has
  // returned.
  auto bound = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  thread_ = std::thread([this, bound] {
    log::GuardThread("HotReload", [&] {
      Impl impl;
      impl.listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t len = sizeof a;
      if (impl.listen < 0 || ::bind(impl.listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
          ::listen(impl.listen, 16) != 0 || ::getsockname(impl.listen, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        Log().Error("The hot-reload server could not bind a port");
        if (impl.listen >= 0) ::close(impl.listen);
        return;
      }
      {
        // Set under the waiter's lock, so the notification cannot fall between its test of port_
        // and its sleep.
        std::lock_guard lock(bound->first);
        port_ = ntohs(a.sin_port);
      }
      bound->second.notify_all();
      Run(impl);
      for (auto& c : impl.clients) ::close(c.fd);
      ::close(impl.listen);
      open_ = 0;
    });
  });
  std::unique_lock lock(bound->first);
  bound->second.wait_for(lock, std::chrono::duration<double>(wait), [this] { return port_ >= 0; });
  if (port_ < 0) Log().Warning("The hot-reload server has no port yet");
}

void HotReloadServer::Run(Impl& impl) {
  using Client = Impl::Client;
  // Only marks an overfull client, since broadcast may be walking the list. Clearing c.in also
  // ends the frames loop when the client overflows through its own message.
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
      if (c.in.size() < 2) return true;
      auto b = reinterpret_cast<const unsigned char*>(c.in.data());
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
      // A message split over several frames also drops the client, because fin is required.
      if (!masked || !fin || len > limits_.maxFrame) return false;
      if (c.in.size() < head + 4 + len) return true;
      std::string payload = c.in.substr(head + 4, len);
      for (size_t i = 0; i < payload.size(); ++i) payload[i] ^= c.in[head + (i % 4)];
      c.in.erase(0, head + 4 + len);
      if (opcode == 8) {
        // Returning true with closing set keeps the client until the flush has sent this answer;
        // false would mark it dead and lose the reply.
        queue(c, Frame(8, ""));
        c.closing = true;
        return true;
      }
      if (opcode == 9) queue(c, Frame(10, payload));
      if (opcode == 1) broadcast(payload);
    }
  };
  auto handshake = [&](Client& c) -> bool {
    auto end = c.in.find("\r\n\r\n");
    if (end == std::string::npos) return c.in.size() < MAX_REQUEST;
    const std::string head = c.in.substr(0, end + 2);
    const std::string key = HeaderValue(head, "Sec-WebSocket-Key");
    const int staticPort = originPort_ ? originPort_() : -1;
    // A browser sets Origin itself, so a page from another site cannot pass as the served one.
    // Without an originPort_ function the port is -1 and the connection is refused.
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
    const std::string accept = Base64Encode(Sha1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"));
    queue(c, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
    c.in.erase(0, end + 4);
    c.open = true;
    // Frames may have arrived together with the request. Those bytes are already read, so poll
    // would not announce them again.
    return frames(c);
  };
  auto countOpen = [&] {
    size_t n = 0;
    for (auto& c : impl.clients) n += c.open && !c.closing && !c.dead;
    open_ = n;
  };

  std::vector<pollfd> fds;
  std::vector<Client*> polled;
  while (!stop_) {
    // Takes and clears the flag in one step, so a reload() during the broadcast is kept for the
    // next turn.
    if (reload_.exchange(false)) broadcast("refresh");
    // Flush what can go without waiting; drop dead and finished clients.
    for (auto it = impl.clients.begin(); it != impl.clients.end();) {
      Client& c = *it;
      bool drop = c.dead;
      if (!drop && !c.out.empty()) {
        // A partial send leaves the rest in c.out, and POLLOUT below wakes the loop when there is
        // room again.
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
    countOpen();

    fds.clear();
    polled.clear();
    fds.push_back({wake_[0], POLLIN, 0});
    const bool acceptOn = Clock::now() >= impl.acceptPausedUntil;
    // poll ignores a negative descriptor, so the entry keeps its place and clients still start at
    // index 2 while accepting is paused.
    fds.push_back({acceptOn ? impl.listen : -1, POLLIN, 0});
    bool handshaking = false;
    for (auto& c : impl.clients) {
      short ev = c.closing ? 0 : POLLIN;
      if (!c.out.empty()) ev |= POLLOUT;
      fds.push_back({c.fd, ev, 0});
      polled.push_back(&c);
      handshaking = handshaking || !c.open;
    }
    // Waits without limit only if nothing depends on the clock: 1000 ms lets the handshake age be
    // checked again, and 100 ms notices the end of the accept pause.
    int timeout = acceptOn ? (handshaking ? 1000 : -1) : 100;
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      Log().Error(Fmt("The hot-reload server stopped: poll failed ({})", errno));
      return;
    }
    if (fds[0].revents) {
      char buf[256];
      // Unread bytes would make poll return at once in every later turn.
      while (::read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    if (fds[1].revents & POLLIN) {
      for (int i = 0; i < 16; ++i) {
        int fd = ::accept4(impl.listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
          if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Out of descriptors: wait a little instead of spinning on a
            // listener that stays readable.
            Log().Warning("The hot-reload server ran out of file descriptors");
            impl.acceptPausedUntil = Clock::now() + std::chrono::milliseconds(500);
          }
          break;
        }
        // Accepted and closed at once, so the connection does not stay in the listen queue and
        // keep the listener readable.
        if (impl.clients.size() >= limits_.maxClients) {
          ::close(fd);
          continue;
        }
        impl.clients.push_back(Client{fd});
      }
    }
    for (size_t i = 0; i < polled.size(); ++i) {
      Client& c = *polled[i];
      const short re = fds[i + 2].revents;
      // An earlier client's broadcast in this same loop may have marked this one dead.
      if (c.dead || !re) continue;
      if (re & (POLLERR | POLLNVAL)) {
        c.dead = true;
        continue;
      }
      // A hang-up is read too, since data may still be waiting; recv then reports the end with 0.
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
