/*
 * Decides by plain string comparison whether the start can go on, writing only to the streams it
 * is given. A first pass looks for help, a second checks options and counts parameters, ending at
 * the first error. Accepted arguments are not kept; the caller learns only an exit code or that
 * the start continues.
 */
#include "app/EarlyCommandLine.h"

namespace kestrel {

std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [-h] [--ftp-active] [projfile.project]\n"
         "  -h, --help      show this help message and exit\n"
         "  --ftp-active    use active FTP as opposed to passive\n";
}

std::optional<int> EarlyCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string program = args.empty() ? std::string("kestrel") : args[0];
  // Either separator counts, so "/opt/bin/kestrel" becomes "kestrel"; a name without one stays
  // whole.
  if (auto slash = program.find_last_of("/\\"); slash != std::string::npos) program.erase(0, slash + 1);
  int params = 0;
  bool onlyParams = false;
  // Help gets its own pass so that it wins over an error standing before it: "--bad -h" prints the
  // usage and returns 0.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!onlyParams && (a == "-h" || a == "--help")) {
      out << UsageText(program);
      return 0;
    }
  }
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!onlyParams && a == "--") {
      onlyParams = true;
      continue;
    }
    if (!onlyParams && a == "--ftp-active") continue;
    // A lone "-" has size 1 and so counts as a parameter, as does "-x" after "--".
    if (!onlyParams && a.size() > 1 && a[0] == '-') {
      if (a.compare(0, 2, "--") == 0)
        err << "Unknown long option '" << a.substr(2) << "'\n" << UsageText(program);
      else
        err << "Unknown option '" << a.substr(1) << "'\n" << UsageText(program);
      return 2;
    }
    if (++params > 1) {
      err << "Unexpected parameter '" << a << "'\n" << UsageText(program);
      return 2;
    }
  }
  return std::nullopt;
}

std::string MissingDisplayText(const char* display, const char* wayland) {
#if defined(_WIN32) || defined(__APPLE__)
  (void)display;
  (void)wayland;
  return {};
#else
  // Null (unset) and empty both count as not set; the pointer is tested before it is read.
  auto set = [](const char* v) { return v && *v; };
  if (set(display) || set(wayland)) return {};
  return "Kestrel needs a graphical display, and none is set: the DISPLAY environment variable is empty "
         "(and so is WAYLAND_DISPLAY). Start Kestrel from a desktop session, or give it a display, "
         "for example under Xvfb.\n";
#endif
}

}  // namespace kestrel
