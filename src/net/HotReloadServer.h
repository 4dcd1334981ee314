// The hot-reload channel: a WebSocket server on 127.0.0.1 (and on ::1 where
// the machine has it), on one port the system chooses, that passes every
// valid text a client sends on to all connected clients; reload() has
// "refresh" sent so open pages reload. A frame no page sends (text that is
// not UTF-8, a reserved opcode or bit) closes its sender alone.
//
// All socket work happens on the server's own thread with non-blocking
// sockets and a send queue per client; the GUI thread only reads the port
// and the client count and wakes the thread. Only pages of the local static
// server may connect: the Origin must be 127.0.0.1 or localhost at its port
// and the Host a loopback name.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace kestrel {

class HotReloadServer {
 public:
  struct Limits {
    size_t maxClients = 64;      // upgraded clients; connections beyond are closed at once
    size_t maxPending = 128;     // connections still in their handshake; a new one drops the oldest
    size_t maxFrame = 65536;     // a larger frame drops its client
    size_t maxQueued = 1 << 20;  // bytes waiting for a client that does not read
    int handshakeSeconds = 5;    // time to finish the upgrade request
  };

  HotReloadServer() = default;
  explicit HotReloadServer(Limits limits) : limits_(limits) {}
  // Closes every socket, then joins the thread.
  ~HotReloadServer();
  HotReloadServer(const HotReloadServer&) = delete;
  HotReloadServer& operator=(const HotReloadServer&) = delete;

  // The port of the static server whose pages may connect (-1: none yet);
  // read on the server's thread at each upgrade.
  void SetOriginPort(std::function<int()> port) { originPort_ = std::move(port); }

  // Starts the server's thread and waits at most `wait` seconds for the port;
  // never fails to the caller (the port stays -1 then).
  void start(double wait = 2.0);
  int port() const { return port_; }
  // Schedules "refresh" to every client; returns at once.
  void reload();
  // Asks the thread to end; the sockets close with it.
  void stop();
  // Clients that finished the handshake.
  size_t clients() const { return open_; }

 private:
  struct Impl;
  static int Listen(Impl& impl);
  void Run(Impl& impl);
  void Wake();
  Limits limits_;
  std::function<int()> originPort_;
  std::atomic<int> port_{-1};
  std::atomic<size_t> open_{0};
  std::atomic<bool> reload_{false};
  std::atomic<bool> stop_{false};
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace kestrel
