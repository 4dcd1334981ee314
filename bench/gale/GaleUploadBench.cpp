// A 100 MB archive uploaded to the fake hosting service on 127.0.0.1 by the
// hosting client, against `curl -F file=@...` in the same run. Each upload
// runs in a child process so that its peak memory can be read. Prints the
// medians of time and peak memory and their ratios.
//
//   bench_gale [--runs N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "net/GaleApi.h"

namespace fs = std::filesystem;
using namespace kestrel;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {
struct Sample {
  double ms;
  long maxRssKb;
};

// Runs one command to its end and measures it. argv is taken by value because the pointers in args
// point into its strings, which must outlive the spawn call.
Sample Spawn(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Only standard output is discarded; the child's error messages still reach the terminal.
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid;
  // A name without a slash, such as curl, is looked up in PATH; a full path is used as it is.
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0)
    throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  rusage ru{};
  // wait4 reports the usage of this one child, so the fake service and earlier uploads don't
  // affect the peak.
  wait4(pid, &status, 0, &ru);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  posix_spawn_file_actions_destroy(&fa);
  // A child killed by a signal counts as failed too, so its time never enters the medians.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
  return {ms, ru.ru_maxrss};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // With an even count this is the upper middle value: index 2 of 4. The list must not be empty,
  // which runs >= 1 ensures.
  return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  // The child: one upload by the hosting client.
  if (argc == 4 && std::string(argv[1]) == "--upload") {
    GaleApi api(argv[2], "good@x", "pw");
    api.login();
    api.upload_version("known", argv[3]);
    return 0;
  }
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));

  ChildOptions o;
  o.argv = {"node", std::string(KESTREL_SOURCE) + "/tests/net/gale/fake-gale.js"};
  auto fake = ChildProcess::Spawn(o);
  // The first line the service prints is its port, so the uploads can't start before it has
  // reported one.
  const std::string base = "http://127.0.0.1:" + fake->RequireLine(std::chrono::seconds(20), "fake-gale.js");
  fake->DrainInBackground();

  const fs::path zip = fs::temp_directory_path() / ("bench-gale-" + std::to_string(::getpid()) + ".zip");
  {
    // The enclosing block closes the stream, so the whole file is written out before a child reads
    // it.
    std::ofstream out(zip, std::ios::binary);
    std::string block(1 << 20, '\0');
    // Fills the block with varied bytes that are the same in every run: i = 1 gives 2654435761 >>
    // 13 = 324027, whose low byte is 187.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int i = 0; i < 100; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::vector<double> oursMs, oursKb, curlMs, curlKb;
  for (int r = 0; r < runs; ++r) {
    // These three arguments after the program's own path make argc 4, which selects the upload
    // branch of main.
    Sample a = Spawn({self, "--upload", base, zip.string()});
    Sample b =
        Spawn({"curl", "-s", "-o", "/dev/null", "-H", "Authorization: Bearer tok-1", "-F",
               "file=@" + zip.string() + ";filename=app.zip;type=application/zip", base + "/api/app/known/version"});
    oursMs.push_back(a.ms);
    oursKb.push_back(static_cast<double>(a.maxRssKb));
    curlMs.push_back(b.ms);
    curlKb.push_back(static_cast<double>(b.maxRssKb));
  }
  fs::remove(zip);
  fake->Terminate();
  const double om = Median(oursMs), cm = Median(curlMs), ok = Median(oursKb), ck = Median(curlKb);
  std::cout << "100 MB upload, median of " << runs << " runs\n"
            << "  hosting client: " << om << " ms, peak " << ok / 1024 << " MB\n"
            << "  curl -F:        " << cm << " ms, peak " << ck / 1024 << " MB\n"
            << "  ratio time " << om / cm << ", ratio peak memory " << ok / ck << "\n";
  return 0;
}
