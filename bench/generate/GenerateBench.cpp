// Time of run and design generations of a project of FORMS forms with
// WIDGETS widgets each (100 and 20 unless given), with the translator's
// share measured apart. Cold: every form's code is translated (the cache of
// translated code emptied first); warm: the cache holds it. The project is
// made here from the installation's toolbox; BASIC goes to the real tool
// service unless --fake-translator is given.
//
//   bench_generate [--install DIR] [--runs N] [--fake-translator] [FORMS [WIDGETS]]
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/ChildProcess.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "model/generate/Generator.h"
#include "model/object/PaletteLoader.h"
#include "model/translator/Translator.h"
#include "../BenchSupport.h"

namespace fs = std::filesystem;
using namespace kestrel;
using namespace kestrel::bench;
using Clock = std::chrono::steady_clock;

namespace {

// Adds up the time spent in the translator it wraps.
class TimedTranslator : public ICodeTranslator {
 public:
  explicit TimedTranslator(std::shared_ptr<ICodeTranslator> inner) : inner_(std::move(inner)) {}
  std::string translate(const std::string& code, const TarnObjectPtr& project) override {
    return Timed([&] { return inner_->translate(code, project); });
  }
  Translation ForProject(const TarnObjectPtr& project) override {
    auto inner = inner_->ForProject(project);
    if (!inner) return nullptr;
    return [this, inner = std::move(inner)](const std::string& code) { return Timed([&] { return inner(code); }); };
  }
  std::string transform(const std::string& code, const std::string& method, const std::string& settings,
                        IHost* host) override {
    return Timed([&] { return inner_->transform(code, method, settings, host); }, false);
  }
  // Summed over the requests: more than the wall time when several are in flight.
  Clock::duration spent{};
  int calls = 0;

 private:
  template <class F>
  std::string Timed(F f, bool translation = true) {
    auto t = Clock::now();
    std::string r = f();
    std::lock_guard lock(m_);
    spent += Clock::now() - t;
    if (translation) ++calls;
    return r;
  }
  std::mutex m_;
  std::shared_ptr<ICodeTranslator> inner_;
};

class EchoTranslator : public ICodeTranslator {
 public:
  std::string translate(const std::string& code, const TarnObjectPtr&) override { return code; }
  std::string transform(const std::string& code, const std::string&, const std::string&, IHost*) override {
    return code;
  }
};

class QuietHost : public IHost {
 public:
  int MessageBox(const std::string& text, const std::string&, int) override {
    if (++count <= 3) std::cerr << "message box: " << text << "\n";
    return ANSWER_OK;
  }
  int count = 0;
};

class BenchController : public IGeneratorController {
 public:
  void PostStatusText(const std::string&) override {}
  TarnObjectPtr CurrentProject() const override { return project; }
  IHost* Host() override { return &host; }
  void CommitViews() override {}
  void SetProperty(TarnObject& o, const std::string& name, Json value, bool) override { o.SetProperty(name, value); }
  TarnObjectPtr project;
  QuietHost host;
};

}  // namespace

int main(int argc, char** argv) {
  std::string install;
  if (const char* t = std::getenv("KESTREL_INSTALL_TREE")) install = t;
  int runs = 5;
  bool fake = false;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--install" && i + 1 < argc)
      install = argv[++i];
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--fake-translator")
      fake = true;
    else if (!a.empty() && std::isdigit(static_cast<unsigned char>(a[0])))
      sizes.push_back(std::max(1, std::atoi(a.c_str())));
    else {
      std::cerr << "usage: bench_generate [--install DIR] [--runs N] [--fake-translator] [FORMS [WIDGETS]]\n";
      return 2;
    }
  }
  const int forms = sizes.size() > 0 ? sizes[0] : 100, widgets = sizes.size() > 1 ? sizes[1] : 20;
  if (install.empty()) install = (fs::current_path() / "build" / "kestrel").string();
  install = fs::absolute(install).string();
  log::GetLogger("Generate");  // warnings of missing installation files stay on stderr

  std::unique_ptr<ChildProcess> service;
  std::shared_ptr<ICodeTranslator> inner;
  if (fake) {
    inner = std::make_shared<EchoTranslator>();
  } else {
    ChildOptions o;
    o.argv = {"node", (fs::path(install) / "node" / "tarnserve.js").string()};
    service = ChildProcess::Spawn(o);
    int port = std::stoi(service->RequireLine(std::chrono::seconds(30), "the tool service"));
    service->DrainInBackground();
    inner = std::make_shared<ServiceTranslator>(std::make_shared<Translator>(port));
    // The service loads its formatter in each worker on first use: a cost of
    // the service's start, not of the project, so it is paid before timing.
    // The requests go together: one at a time would all reach the worker
    // freed last. The first cold run below still meets workers whose engine
    // has compiled little of the formatter; its time is printed apart.
    std::vector<std::thread> warm;
    for (int i = 0; i < 8; ++i) warm.emplace_back([&] { inner->translate("x = 1", nullptr); });
    for (auto& t : warm) t.join();
  }
  auto timed = std::make_shared<TimedTranslator>(inner);

  BenchController controller;
  TarnLoader::ToolboxLocations where{install, "", install + "/no-documents"};
  auto loaded = TarnLoader::loadpalette("toolbox", where, &controller.host);
  fs::path folder = fs::temp_directory_path() / "kestrel-bench-project";
  fs::create_directories(folder);
  controller.project = MakeProject(loaded.palette, folder.string(), forms, widgets);
  Generator generator(controller, timed, loaded.meta, install);

  // The reference: the same generation with the echo translator (no
  // service), one cold run of it after each cold run of ours.
  auto echo = std::make_shared<TimedTranslator>(std::make_shared<EchoTranslator>());
  Generator reference(controller, echo, loaded.meta, install);
  auto stats = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return Fmt("median {} ms (min {}, max {})", v[v.size() / 2], v.front(), v.back());
  };
  auto measure = [&](const char* what, DeployFlags flags, bool cold) {
    std::vector<double> totals, theirs;
    double translator = 0;
    int calls = 0;
    for (int i = 0; i < runs; ++i) {
      if (cold) controller.project->InvalidateCache();
      timed->spent = {};
      timed->calls = 0;
      auto t = Clock::now();
      auto out = generator.Deploy(flags);
      totals.push_back(Ms(Clock::now() - t));
      translator += Ms(timed->spent);
      calls += timed->calls;
      if (flags.design && out) fs::remove_all(*out);
      if (cold && !fake) {
        controller.project->InvalidateCache();
        t = Clock::now();
        reference.Deploy(flags);
        theirs.push_back(Ms(Clock::now() - t));
      }
    }
    std::cout << Fmt("{}: {}; translator requests {} ms summed ({} translations)\n", what, stats(totals),
                     translator / runs, calls / runs);
    if (cold && !fake) std::cout << Fmt("  the first of them: {} ms\n", totals.front());
    if (!theirs.empty()) {
      std::vector<double> a = totals, b = theirs;
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      const double ratio = a[a.size() / 2] / b[b.size() / 2];
      std::cout << Fmt("  echo translator, alternated: {}; ratio {} (goal at most 2)\n", stats(theirs), ratio);
      bench::PrintResult(Fmt("generate {} forms", forms), "the same generation with an echo translator",
                         bench::Printf("%.0f ms against %.0f ms (%.2f×); the first cold run %.0f ms", a[a.size() / 2],
                                       b[b.size() / 2], ratio, totals.front()),
                         ratio, "≤ 2×", ratio <= 2);
    }
  };
  std::cout << forms << " forms x " << widgets << " widgets, " << runs
            << " runs each, translator: " << (fake ? "echo" : "tool service") << "\n";
  DeployFlags run, design;
  design.design = true;
  measure("run generation, cache cold", run, true);
  measure("run generation, cache warm", run, false);
  measure("design generation", design, false);
  if (!reference.last_deppath().empty()) fs::remove_all(reference.last_deppath());
  if (!generator.last_deppath().empty()) fs::remove_all(generator.last_deppath());
  fs::remove_all(folder);
  if (service) service->Terminate();
  return 0;
}
