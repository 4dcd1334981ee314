// A full upload of 300 files (10 MB) to FTP and SFTP servers on 127.0.0.1,
// each against a common command-line client in the same run: `lftp mirror -R`
// for FTP and OpenSSH's `sftp -b` for SFTP. Prints medians and ratios.
//
//   bench_deploy [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "platform/ChildProcess.h"
#include "net/RemoteDeploy.h"

namespace fs = std::filesystem;
using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {
const char* USER = "bench";
const char* PASSWORD = "bench-Pass1";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// mkdtemp replaces the X's inside pattern's own buffer, so the string returned is the name of the
// folder just created. Each start of the bench works in a new folder.
fs::path TempFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  return pattern;
}

// A running test server and the first lines it printed. Owning the child keeps it within reach
// until main terminates it.
struct Server {
  std::unique_ptr<ChildProcess> child;
  std::vector<std::string> lines;
};

Server Python(const std::string& script, std::vector<std::string> args, int lines) {
  ChildOptions o;
  o.argv = {"/usr/bin/python3", std::string(KESTREL_SOURCE) + "/tests/net/servers/" + script};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  o.env = {{"PYTHONWARNINGS", "ignore"}};
  o.pipeStderr = false;
  Server s{ChildProcess::Spawn(o), {}};
  // Each expected line is waited for up to 20 seconds, so the caller gets the server only once it
  // has announced its port. This has to come before the background drain, which takes over the
  // same output.
  for (int i = 0; i < lines; ++i) s.lines.push_back(s.child->RequireLine(std::chrono::seconds(20), script));
  s.child->DrainInBackground();
  return s;
}

int Run(std::vector<std::string> argv) {
  ChildOptions o;
  o.argv = std::move(argv);
  o.pipeStdout = true;
  auto c = ChildProcess::Spawn(o);
  // The output is read to its end before the wait: a child blocked on a full pipe would never
  // exit.
  c->ReadAll();
  return c->Wait();
}

// 30 folders of 10 files, 10 MB in all.
void MakeApp(const fs::path& app) {
  std::mt19937 rng(7);
  // Integer division gives 34,952 bytes a file, so 300 files come to 10,485,600 bytes, 160 short
  // of 10 MiB. The fixed seed above makes the files the same in every start of the bench.
  std::string block(10 * 1024 * 1024 / 300, '\0');
  for (int d = 0; d < 30; ++d) {
    fs::create_directories(app / ("dir" + std::to_string(d)));
    for (int f = 0; f < 10; ++f) {
      for (char& c : block) c = static_cast<char>(rng());
      std::ofstream(app / ("dir" + std::to_string(d)) / ("file" + std::to_string(f) + ".js"), std::ios::binary)
          << block;
    }
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // With 3 values this is index 1, the middle one; with 4 it is index 2, the upper of the middle
  // two. The list must not be empty, which main ensures by running at least once.
  return v[v.size() / 2];
}

template <class F>
double Time(int runs, const std::function<void()>& reset, F&& body) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    // Emptying the server's folder stays outside the clock; only body is timed.
    reset();
    auto start = Clock::now();
    body();
    t.push_back(Ms(Clock::now() - start));
  }
  return Median(t);
}
}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  // Stopping one short of argc means an option always has a value after it. Text that is no number
  // reads as 0 and is raised to 1.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));

  const fs::path work = TempFolder("kestrel-bench-deploy");
  const fs::path app = work / "app", ftpRoot = work / "ftp", sftpRoot = work / "sftp";
  MakeApp(app);
  fs::create_directories(ftpRoot / "www");
  fs::create_directories(sftpRoot / "www");
  // Builds the reset step for Time. With www emptied before each upload, neither client finds
  // files from an earlier run that it could skip or overwrite.
  const auto clear = [](const fs::path& root) {
    return [root] {
      fs::remove_all(root / "www");
      fs::create_directories(root / "www");
    };
  };

  // FTP
  Server ftp = Python("ftp_server.py", {ftpRoot.string(), USER, PASSWORD}, 1);
  const int ftpPort = std::stoi(ftp.lines[0]);
  RemoteTarget ft{"127.0.0.1", ftpPort, "www", "index", USER, PASSWORD, ""};
  // The client is made inside the timed body, as the start of the lftp process is for the other
  // side.
  double ours = Time(runs, clear(ftpRoot), [&] {
    auto client = MakeFtpClient();
    FtpUpload(*client, ft, app.string(), false, [](const std::string&) {});
  });
  double lftp = Time(runs, clear(ftpRoot), [&] {
    Run({"lftp", "-u", std::string(USER) + "," + PASSWORD, "-p", std::to_string(ftpPort), "-e",
         "set ftp:passive-mode on; set net:max-retries 1; mirror -R " + app.string() + " www/index; quit",
         "127.0.0.1"});
  });
  std::cout << "FTP  300 files, 10 MB: ours " << ours << " ms, lftp mirror -R " << lftp << " ms, ratio " << ours / lftp
            << "\n";

  // SFTP, with a key so that OpenSSH's batch mode can log in.
  const fs::path key = work / "key";
  // The key pair must exist before the server starts, since the server is given the path of the
  // public half.
  Run({"/usr/bin/python3", std::string(KESTREL_SOURCE) + "/tests/net/servers/make_key.py", key.string(),
       key.string() + ".pub"});
  fs::permissions(key, fs::perms(0600));  // OpenSSH ignores a key others may read
  Server sftp = Python("sftp_server.py",
                       {sftpRoot.string(), (work / "hostkey").string(), USER, PASSWORD, key.string() + ".pub"}, 2);
  const int sftpPort = std::stoi(sftp.lines[0]);
  const fs::path known = work / "known_hosts";
  // OpenSSH writes a host on a port other than 22 as [host]:port. The server's second line
  // supplies the key, without which strict checking would refuse the connection. The temporary
  // stream closes at the end of the statement, so the file is complete before sftp reads it.
  std::ofstream(known) << "[127.0.0.1]:" << sftpPort << " " << sftp.lines[1] << "\n";
  std::ofstream(work / "batch") << "put -r " << app.string() << " www/index\n";
  RemoteTarget st{"127.0.0.1", sftpPort, "www", "index", USER, "", key.string()};
  SftpOptions so;
  so.knownHosts = known.string();
  ours = Time(runs, clear(sftpRoot), [&] {
    auto client = MakeSftpClient();
    SftpUpload(*client, so, st, app.string(), false, [](const std::string&) {});
  });
  double openssh = Time(runs, clear(sftpRoot), [&] {
    Run({"sftp", "-q", "-b", (work / "batch").string(), "-P", std::to_string(sftpPort), "-i", key.string(), "-o",
         "UserKnownHostsFile=" + known.string(), "-o", "StrictHostKeyChecking=yes", std::string(USER) + "@127.0.0.1"});
  });
  std::cout << "SFTP 300 files, 10 MB: ours " << ours << " ms, sftp -b " << openssh << " ms, ratio " << ours / openssh
            << "\n";
  // Each regular file adds 1, folders add 0. As the command-line clients ran last and www was
  // emptied before each run, these are the files lftp and sftp left: 300 each for a full upload.
  const auto count = [](const fs::path& p) {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(p)) n += e.is_regular_file();
    return n;
  };
  std::cout << "files on the servers after the last runs: FTP " << count(ftpRoot / "www") << ", SFTP "
            << count(sftpRoot / "www") << "\n";
  ftp.child->Terminate();
  sftp.child->Terminate();
  fs::remove_all(work);
}
