/*
 * Speaks FTP over non-blocking POSIX sockets, with poll supplying the time limits. Connect opens
 * the control connection and reads the greeting; after that each command line is followed by
 * reading one whole reply, which keeps the two in step. A transfer prepares its data connection
 * first, sends the command, moves the bytes and then reads a closing reply. The peer address saved
 * by Connect decides where passive connections go and which active ones are accepted. Network
 * failures and unwelcome replies leave as FtpError.
 */
#include "net/FtpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>

namespace kestrel {

namespace {

using Ms = std::chrono::milliseconds;

// Owns one descriptor and closes it on destruction. Moving leaves -1 behind, so two objects never
// close the same descriptor.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() { Close(); }
  Socket(Socket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Socket& operator=(Socket&& o) noexcept {
    // Without this test a self-move would close the descriptor and then lose it.
    if (this != &o) {
      Close();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Adds the flag to those already set. Without it connect, send and recv could block past the
// limits that WaitFor enforces.
void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Waits until fd is ready for `events`; throws on time-out.
void WaitFor(int fd, short events, Ms limit, const char* what) {
  pollfd p{fd, events, 0};
  for (;;) {
    // The limit covers one wait, and an interrupted poll starts again with the full limit. A
    // socket error also makes poll return above 0; the caller's next socket call then reports it.
    int r = ::poll(&p, 1, static_cast<int>(limit.count()));
    if (r > 0) return;
    if (r == 0) throw FtpError(std::string("Timed out ") + what);
    if (errno != EINTR) throw FtpError(std::string("poll failed: ") + std::strerror(errno));
  }
}

Socket ConnectTo(const sockaddr* addr, socklen_t len, Ms limit) {
  Socket s(::socket(addr->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.open()) throw FtpError(std::string("socket: ") + std::strerror(errno));
  SetNonBlocking(s.fd());
  if (::connect(s.fd(), addr, len) != 0) {
    // EINPROGRESS is the normal answer of a non-blocking connect. The socket turns writable when
    // the attempt ends, well or badly, and SO_ERROR then tells which.
    if (errno != EINPROGRESS) throw FtpError(std::strerror(errno));
    WaitFor(s.fd(), POLLOUT, limit, "connecting");
    int err = 0;
    socklen_t el = sizeof err;
    ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &el);
    if (err != 0) throw FtpError(std::strerror(err));
  }
  return s;
}

// The host part of a socket address (no port); an IPv4-mapped IPv6
// address as its IPv4 form.
std::string HostBytes(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET)
    return std::string(reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in*>(&a)->sin_addr), 4);
  // Another family gives an empty string, which AcceptFromServer treats as matching nobody.
  if (a.ss_family != AF_INET6) return {};
  const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr;
  const char* bytes = reinterpret_cast<const char*>(&v6);
  // The last four of the sixteen bytes hold the mapped IPv4 address, so both forms of one host
  // compare equal.
  return IN6_IS_ADDR_V4MAPPED(&v6) ? std::string(bytes + 12, 4) : std::string(bytes, 16);
}

std::string HostText(const sockaddr_storage& a) {
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr, text, sizeof text);
  else
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a)->sin_addr, text, sizeof text);
  return text;
}

void SendAll(int fd, const char* data, size_t size, Ms limit) {
  size_t off = 0;
  while (off < size) {
    // send may take only part of the data, so off marks where to go on. MSG_NOSIGNAL makes a
    // connection closed by the peer an ordinary error; otherwise SIGPIPE would by default end the
    // process.
    ssize_t n = ::send(fd, data + off, size - off, MSG_NOSIGNAL);
    if (n > 0) {
      off += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The limit starts anew at each stall, so a slow transfer that keeps moving is not cut off.
      WaitFor(fd, POLLOUT, limit, "sending");
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      throw FtpError(std::string("send: ") + std::strerror(errno));
    }
  }
}

// Some bytes, or 0 at the end of the stream.
size_t RecvSome(int fd, char* buf, size_t size, Ms limit) {
  for (;;) {
    ssize_t n = ::recv(fd, buf, size, 0);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitFor(fd, POLLIN, limit, "waiting for the server");
    } else if (errno != EINTR) {
      throw FtpError(std::string("recv: ") + std::strerror(errno));
    }
  }
}

struct Reply {
  int code = 0;
  std::string text;  // every line, "\n"-joined
};

class FtpClient : public IFtpClient {
 public:
  explicit FtpClient(FtpOptions o) : o_(std::move(o)) {}

  void Connect(const std::string& host, int port) override {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res);
    if (rc != 0) throw FtpError(std::string("Cannot resolve ") + host + ": " + ::gai_strerror(rc));
    std::string last = "no address";
    // The resolved addresses are tried in order until one connects. Each gets the full
    // connectTimeout, and only the last failure appears in the error text.
    for (addrinfo* a = res; a; a = a->ai_next) {
      try {
        ctrl_ = ConnectTo(a->ai_addr, a->ai_addrlen, o_.connectTimeout);
        break;
      } catch (const FtpError& e) {
        last = e.what();
      }
    }
    ::freeaddrinfo(res);
    if (!ctrl_.open()) throw FtpError("Cannot connect to " + host + ":" + std::to_string(port) + ": " + last);
    // Kept for the data connections: OpenData copies the address and changes only its port, and
    // AcceptFromServer compares its host part.
    peerLen_ = sizeof peer_;
    ::getpeername(ctrl_.fd(), reinterpret_cast<sockaddr*>(&peer_), &peerLen_);
    // The server speaks first. Were the greeting left unread, each later command would get the
    // reply meant for the one before.
    Expect(Read(), 2);
  }

  void Login(const std::string& user, const std::string& password) override {
    Reply r = Command("USER " + user);
    // A server that accepts the user name alone, with 230 for example, is not sent a password. The
    // second argument masks the password in the trace.
    if (r.code == 331 || r.code == 332) r = Command("PASS " + password, true);
    Expect(r, 2);
  }

  std::string Pwd() override {
    Reply r = Expect(Command("PWD"), 2);
    auto a = r.text.find('"');
    // The path lies between the first and the last quote, so the reply 257 "/a""b" gives /a"b.
    // Without two quotes the result is empty.
    auto b = a == std::string::npos ? a : r.text.rfind('"');
    if (a == std::string::npos || b == a) return {};
    std::string dir;  // doubled quotes stand for one
    for (size_t i = a + 1; i < b; ++i) {
      dir += r.text[i];
      if (r.text[i] == '"' && i + 1 < b && r.text[i + 1] == '"') ++i;
    }
    return dir;
  }

  std::vector<std::string> Nlst(const std::string& path) override {
    Expect(Command("TYPE A"), 2);
    std::string data = Transfer("NLST " + path, nullptr);
    std::vector<std::string> names;
    size_t pos = 0;
    // Takes lines ending in CRLF or LF and a last line with no ending; blank lines are skipped.
    while (pos < data.size()) {
      size_t end = data.find('\n', pos);
      if (end == std::string::npos) end = data.size();
      std::string line = data.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) names.push_back(line);
      pos = end + 1;
    }
    return names;
  }

  void Cwd(const std::string& path) override { Expect(Command("CWD " + path), 2); }
  void Mkd(const std::string& path) override { Expect(Command("MKD " + path), 2); }
  void Rmd(const std::string& path) override { Expect(Command("RMD " + path), 2); }
  void Dele(const std::string& path) override { Expect(Command("DELE " + path), 2); }

  void Stor(const std::string& remote, const std::string& localPath) override {
    // Opened before any command is sent, so an unreadable file throws without involving the
    // server, and as a plain runtime_error rather than an FtpError.
    std::ifstream in(localPath, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + localPath);
    // The type stays in force on the server, so an earlier Nlst may have left it at text; each
    // transfer sets its own.
    Expect(Command("TYPE I"), 2);
    Transfer("STOR " + remote, &in);
  }

  void Quit() override {
    if (!ctrl_.open()) return;
    Reply r = Command("QUIT");
    // Closed before the reply is judged, so a refused QUIT still disconnects. A further Quit then
    // returns at once.
    ctrl_.Close();
    Expect(r, 2);
  }

 private:
  void Trace(const std::string& line) {
    if (o_.trace) o_.trace(line);
  }

  void Send(const std::string& line, bool secret) {
    if (!ctrl_.open()) throw FtpError("Not connected");
    // Only the word before the first space is kept for a secret line: "PASS abc" is traced as
    // "PASS ******".
    Trace("*cmd* " + (secret ? line.substr(0, line.find(' ')) + " ******" : line));
    std::string wire = line + "\r\n";
    SendAll(ctrl_.fd(), wire.data(), wire.size(), o_.stallTimeout);
  }

  std::string ReadLine() {
    for (;;) {
      // One recv may bring several lines. What follows the line end stays in inbuf_ for the next
      // call.
      auto nl = inbuf_.find('\n');
      if (nl != std::string::npos) {
        std::string line = inbuf_.substr(0, nl);
        inbuf_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      // Reached only while no line end has come, so a server that never ends its line cannot fill
      // the memory.
      if (inbuf_.size() > 65536) throw FtpError("Reply line too long");
      char buf[4096];
      size_t n = RecvSome(ctrl_.fd(), buf, sizeof buf, o_.stallTimeout);
      if (n == 0) throw FtpError("The server closed the connection");
      inbuf_.append(buf, n);
    }
  }

  // One reply, multi-line ones ("123-" ... "123 ") whole.
  Reply Read() {
    Reply r;
    std::string line = ReadLine();
    Trace("*resp* " + line);
    if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
        !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2])))
      throw FtpError("Bad reply: " + line);
    r.code = std::stoi(line.substr(0, 3));
    r.text = line;
    if (line.size() > 3 && line[3] == '-') {
      // A reply that opens with "230-" ends only at a line starting with "230 "; lines in between
      // may begin with other digits and are still text.
      const std::string end = line.substr(0, 3) + " ";
      for (size_t lines = 0;; ++lines) {
        if (lines > 10000) throw FtpError("Reply too long");
        std::string next = ReadLine();
        Trace("*resp* " + next);
        r.text += "\n" + next;
        if (next.compare(0, 4, end) == 0) break;
      }
    }
    return r;
  }

  // Returns the reply without judging it, because Login, OpenData and Transfer choose their next
  // step by its code.
  Reply Command(const std::string& line, bool secret = false) {
    Send(line, secret);
    return Read();
  }

  // Only the first digit counts: 250 / 100 is 2 and passes a check for 2, while 550 gives 5 and
  // throws with the server's text and code.
  static Reply Expect(Reply r, int klass) {
    if (r.code / 100 != klass) throw FtpError(r.text, r.code);
    return r;
  }

  // A data connection: passive answers a connected socket; active a listener.
  struct Data {
    Socket sock;
    bool listening = false;
  };

  Data OpenData() {
    Data d;
    if (o_.passive) {
      // The data connection always goes to the control connection's peer:
      // the address of a PASV answer is not trusted.
      sockaddr_storage target = peer_;
      int port = -1;
      Reply r = Command("EPSV");
      // A 229 reply names just a port, as in "(|||50000|)", which suits IPv4 and IPv6 alike.
      if (r.code == 229) {
        std::smatch m;
        static const std::regex re(R"(\(\|\|\|(\d+)\|\))");
        if (std::regex_search(r.text, m, re)) port = std::stoi(m[1]);
      } else if (peer_.ss_family == AF_INET) {
        r = Expect(Command("PASV"), 2);
        std::smatch m;
        static const std::regex re(R"((\d+),(\d+),(\d+),(\d+),(\d+),(\d+))");
        // The last two numbers are the high and low byte of the port: 195 and 80 give 195 * 256 +
        // 80 = 50000.
        if (r.code == 227 && std::regex_search(r.text, m, re)) port = std::stoi(m[5]) * 256 + std::stoi(m[6]);
      } else {
        throw FtpError(r.text, r.code);
      }
      // -1 means that no pattern matched. The upper bound matters because the cast to 16 bits
      // below would silently wrap a larger number.
      if (port <= 0 || port > 65535) throw FtpError("Bad passive reply: " + r.text);
      if (target.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&target)->sin6_port = htons(static_cast<uint16_t>(port));
      else
        reinterpret_cast<sockaddr_in*>(&target)->sin_port = htons(static_cast<uint16_t>(port));
      d.sock = ConnectTo(reinterpret_cast<sockaddr*>(&target), peerLen_, o_.connectTimeout);
      return d;
    }
    // Active mode listens on the local address of the control connection, which the server already
    // talks to, with port 0 so that the system picks a free one.
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    ::getsockname(ctrl_.fd(), reinterpret_cast<sockaddr*>(&local), &len);
    if (local.ss_family == AF_INET6)
      reinterpret_cast<sockaddr_in6*>(&local)->sin6_port = 0;
    else
      reinterpret_cast<sockaddr_in*>(&local)->sin_port = 0;
    d.sock = Socket(::socket(local.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The second getsockname reads back the port that was picked, to be announced below. Listening
    // has to start before the announcement, or the server might connect too early.
    if (!d.sock.open() || ::bind(d.sock.fd(), reinterpret_cast<sockaddr*>(&local), len) != 0 ||
        ::listen(d.sock.fd(), 4) != 0 || ::getsockname(d.sock.fd(), reinterpret_cast<sockaddr*>(&local), &len) != 0)
      throw FtpError(std::string("Cannot listen for data: ") + std::strerror(errno));
    SetNonBlocking(d.sock.fd());
    d.listening = true;
    char host[INET6_ADDRSTRLEN] = {};
    int port;
    if (local.ss_family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&local);
      ::inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
      port = ntohs(a->sin6_port);
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&local);
      ::inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
      port = ntohs(a->sin_port);
    }
    // EPRT numbers the address families, 1 for IPv4 and 2 for IPv6.
    const std::string af = local.ss_family == AF_INET6 ? "2" : "1";
    Reply r = Command("EPRT |" + af + "|" + host + "|" + std::to_string(port) + "|");
    if (r.code / 100 != 2) {
      // PORT, like PASV, has no form for IPv6, so the fallback is for IPv4 alone. It wants commas
      // throughout and the port in two bytes: 50000 is sent as 195,80.
      if (local.ss_family != AF_INET) throw FtpError(r.text, r.code);
      std::string h = host;
      for (char& c : h)
        if (c == '.') c = ',';
      Expect(Command("PORT " + h + "," + std::to_string(port / 256) + "," + std::to_string(port % 256)), 2);
    }
    return d;
  }

  // The server's data connection. Anyone else who reaches the port first
  // would otherwise receive the upload or feed a listing: refused.
  Socket AcceptFromServer(int listener) {
    // One deadline covers the whole loop, so refused connections do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + o_.connectTimeout;
    const std::string server = HostBytes(peer_);
    for (;;) {
      const auto left = std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now());
      // A negative time would make poll wait without limit; 0 makes it check once and time out.
      WaitFor(listener, POLLIN, std::max(left, Ms(0)), "waiting for the data connection");
      sockaddr_storage from{};
      socklen_t len = sizeof from;
      Socket s(::accept4(listener, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!s.open()) {
        // The connection may vanish between poll and accept; the loop then waits for another.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR) continue;
        throw FtpError(std::string("accept: ") + std::strerror(errno));
      }
      if (!server.empty() && HostBytes(from) == server) return s;
      // The refused socket is closed when s goes out of scope at the end of this pass.
      Trace("*info* refused a data connection from " + HostText(from));
    }
  }

  // Runs a data command: sends `in` when given, else answers what arrives.
  std::string Transfer(const std::string& command, std::istream* in) {
    // The data connection must be ready before the command, since the server may use it as soon as
    // the command arrives.
    Data d = OpenData();
    Reply r = Command(command);
    // A preliminary reply such as 150 has to come first; any other class means that no transfer
    // starts.
    if (r.code / 100 != 1) throw FtpError(r.text, r.code);
    Socket data;
    if (d.listening) {
      data = AcceptFromServer(d.sock.fd());
    } else {
      data = std::move(d.sock);
    }
    std::string received;
    char buf[65536];
    if (in) {
      // The last, short read sets the stream's fail state but still delivers bytes, so they are
      // sent before the loop tests the stream again. An empty file sends nothing.
      while (*in) {
        in->read(buf, sizeof buf);
        std::streamsize n = in->gcount();
        if (n > 0) SendAll(data.fd(), buf, static_cast<size_t>(n), o_.stallTimeout);
      }
      ::shutdown(data.fd(), SHUT_WR);
    } else {
      // The server marks the end of a listing by closing the connection, which RecvSome reports as
      // 0.
      while (size_t n = RecvSome(data.fd(), buf, sizeof buf, o_.stallTimeout)) {
        received.append(buf, n);
        if (received.size() > (64u << 20)) throw FtpError("Listing too long");
      }
    }
    data.Close();
    // The closing reply, typically 226, follows the end of the data. An error here throws even
    // though the bytes were moved, and the reply must be read to keep later commands in step.
    Expect(Read(), 2);
    return received;
  }

  FtpOptions o_;
  Socket ctrl_;
  std::string inbuf_;
  sockaddr_storage peer_{};
  socklen_t peerLen_ = 0;
};

}  // namespace

std::unique_ptr<IFtpClient> MakeFtpClient(FtpOptions options) {
  return std::make_unique<FtpClient>(std::move(options));
}

}  // namespace kestrel
