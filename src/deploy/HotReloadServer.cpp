/*
 * Runs a WebSocket relay on one background thread that polls a wake-up pipe, the listening socket
 * and the clients. A client starts with an HTTP upgrade request; once that is answered, its text
 * frames go to all open clients, itself included. Callers on other threads reach the client list
 * through reload() and clients(), so mutex_ guards it once the thread is running. start() must
 * make the pipe before the thread, because the destructor ends the thread through it.
 */
#include "deploy/HotReloadServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "core/base/Digest.h"
#include "core/base/StrFormat.h"
#include "core/base/TarnLog.h"

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("HotReload"); }
constexpr size_t MAX_REQUEST = 16384;
constexpr size_t MAX_FRAME = 1 << 20;

// 0x80 marks the frame as final, and the length takes one of three forms, high byte first. A
// 5-byte text begins 81 05; a 300-byte text begins 81 7E 01 2C, as 300 = 1 * 256 + 44; from 65536
// bytes on the length takes eight bytes.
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

// Loops because send may take only part of the data. MSG_NOSIGNAL makes a closed connection an
// error return; without it SIGPIPE could end the process.
void SendAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

std::string HeaderValue(const std::string& request, const std::string& name) {
  size_t pos = 0;
  while ((pos = request.find("\r\n", pos)) != std::string::npos) {
    pos += 2;
    size_t colon = request.find(':', pos);
    size_t end = request.find("\r\n", pos);
    // A colon beyond the line's end belongs to a later line, so this line has no header name.
    if (colon == std::string::npos || colon > end) continue;
    std::string key = request.substr(pos, colon - pos);
    bool same = key.size() == name.size();
    for (size_t i = 0; same && i < key.size(); ++i) same = std::tolower(key[i]) == std::tolower(name[i]);
    if (!same) continue;
    std::string v = request.substr(colon + 1, end - colon - 1);
    auto a = v.find_first_not_of(' '), b = v.find_last_not_of(' ');
    return a == std::string::npos ? "" : v.substr(a, b - a + 1);
  }
  return {};
}
}  // namespace

// The byte ends a poll that has no timeout. After the join no other thread can touch clients_, so
// the closing loop takes no lock.
HotReloadServer::~HotReloadServer() {
  if (thread_.joinable()) {
    char x = 1;
    (void)::write(wake_[1], &x, 1);
    thread_.join();
  }
  for (auto& c : clients_) ::close(c.fd);
  for (int fd : {listen_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
}

void HotReloadServer::start(double wait) {
  if (thread_.joinable()) return;
  if (::pipe2(wake_, O_CLOEXEC) != 0) return;
  // Shared with the thread because the wait below may time out: start() then returns while the
  // thread still has to lock and notify.
  auto bound = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  thread_ = std::thread([this, bound] {
    log::GuardThread("HotReload", [&] {
      listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      // Port 0 lets the system pick a free port, which getsockname then writes back into a.
      a.sin_port = 0;
      socklen_t len = sizeof a;
      if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
          ::listen(listen_, 16) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        Log().Error("The hot-reload server could not bind a port");
        return;
      }
      {
        std::lock_guard lock(bound->first);
        port_ = ntohs(a.sin_port);
      }
      bound->second.notify_all();
      Run();
    });
  });
  std::unique_lock lock(bound->first);
  // If binding fails nothing is notified, so the caller waits the full time before the warning.
  bound->second.wait_for(lock, std::chrono::duration<double>(wait), [this] { return port_ >= 0; });
  if (port_ < 0) Log().Warning("The hot-reload server has no port yet");
}

size_t HotReloadServer::clients() {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& c : clients_) n += c.open;
  return n;
}

// The mutex is not recursive and Run holds it while calling Handle, so Handle must send to the
// clients itself instead of calling this.
void HotReloadServer::Broadcast(const std::string& text) {
  std::lock_guard lock(mutex_);
  std::string f = Frame(1, text);
  for (auto& c : clients_)
    if (c.open) SendAll(c.fd, f);
}

// Reads once per call and collects the bytes in c.in, since a request or frame may come in pieces
// and one read may hold several.
bool HotReloadServer::Handle(Client& c) {
  char buf[4096];
  ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
  if (n <= 0) return false;
  c.in.append(buf, static_cast<size_t>(n));
  if (!c.open) {
    auto end = c.in.find("\r\n\r\n");
    if (end == std::string::npos) return c.in.size() < MAX_REQUEST;
    std::string key = HeaderValue(c.in.substr(0, end + 2), "Sec-WebSocket-Key");
    if (key.empty()) {
      SendAll(c.fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return false;
    }
    // The WebSocket standard's proof of the handshake: a fixed identifier is appended to the
    // client's key, and a browser refuses the connection if the digest differs.
    std::string accept = Base64Encode(Sha1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"));
    SendAll(c.fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
    // Bytes after the blank line may already be frames, so they stay for the loop below.
    c.in.erase(0, end + 4);
    c.open = true;
  }
  // Whole frames from the client (always masked).
  for (;;) {
    if (c.in.size() < 2) return true;
    auto b = reinterpret_cast<const unsigned char*>(c.in.data());
    int opcode = b[0] & 0x0f;
    bool masked = b[1] & 0x80;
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
    // Tested before the payload is waited for, so an oversized announced length is refused without
    // buffering it.
    if (!masked || len > MAX_FRAME) return false;
    if (c.in.size() < head + 4 + len) return true;
    std::string payload = c.in.substr(head + 4, len);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] ^= c.in[head + (i % 4)];
    c.in.erase(0, head + 4 + len);
    if (opcode == 8) return false;
    if (opcode == 9) SendAll(c.fd, Frame(10, payload));
    if (opcode == 1) {
      std::string f = Frame(1, payload);
      for (auto& other : clients_)
        if (other.open) SendAll(other.fd, f);
    }
  }
}

void HotReloadServer::Run() {
  for (;;) {
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
    {
      std::lock_guard lock(mutex_);
      for (auto& c : clients_) fds.push_back({c.fd, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (fds[1].revents & POLLIN) {
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        std::lock_guard lock(mutex_);
        clients_.push_back({fd});
      }
    }
    std::lock_guard lock(mutex_);
    // Clients are found by descriptor because an erase shifts the vector. One accepted in this
    // turn is not in fds and waits for the next poll.
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      auto it = std::find_if(clients_.begin(), clients_.end(), [&](const Client& c) { return c.fd == fds[i].fd; });
      if (it == clients_.end()) continue;
      if (!Handle(*it)) {
        ::close(it->fd);
        clients_.erase(it);
      }
    }
  }
}

}  // namespace kestrel
