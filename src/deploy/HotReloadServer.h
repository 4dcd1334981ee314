// The hot-reload channel: a WebSocket server on the loopback interface, on a
// port the system chooses, that passes every text a client sends on to all
// connected clients; reload() sends "refresh" so open pages reload.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrel {

class HotReloadServer {
 public:
  HotReloadServer() = default;
  ~HotReloadServer();
  HotReloadServer(const HotReloadServer&) = delete;
  HotReloadServer& operator=(const HotReloadServer&) = delete;

  // Starts the server's thread and waits at most `wait` seconds for the port;
  // never fails to the caller (the port stays -1 then).
  void start(double wait = 2.0);
  int port() const { return port_; }
  void reload() { Broadcast("refresh"); }
  // Clients that finished the handshake.
  size_t clients();

 private:
  struct Client {
    int fd;
    bool open = false;  // handshake done
    std::string in;
  };
  void Run();
  void Broadcast(const std::string& text);
  bool Handle(Client& c);  // false: drop the client
  std::atomic<int> port_{-1};
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Client> clients_;
};

}  // namespace kestrel
