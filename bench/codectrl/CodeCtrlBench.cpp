// Keystroke handling in a 10,000-line BASIC module: the code control (insert,
// its typing and update handlers: text event, case normalisation, completion
// check) against a bare styled text control with the same lexer and keyword
// sets, alternated in the same run. Both restyle the lines on screen after
// each key. Syntax-check requests are left out: the caret moves to a fresh
// line outside the timed part, and the tool-service port refuses at once.
//
//   xvfb-run -a bench_codectrl [--keys N] [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stc/stc.h>

#include "../BenchSupport.h"
#include "core/controller/AppContext.h"
#include "base/TarnBuild.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "editors/CodeEditorCtrl.h"
#include "model/code/LanguageTables.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {

std::string Module(int lines) {
  static const char* block[] = {
      "Dim total, names(10)",
      "Sub Button1_Click()",
      "  If total > 10 Then",
      "    MsgBox \"Too many: \" & total",
      "  Else",
      "    total = total + 1",
      "  End If",
      "  For i = 0 To UBound(names)",
      "    names(i) = UCase(names(i)) ' shout",
      "  Next",
      "End Sub",
      "",
  };
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += block[i % (sizeof block / sizeof *block)];
    text += '\n';
  }
  return text;
}

// The text typed, a line at a time.
const std::string TYPED = "if total = names(3) then msgbox total else total = 0";

void Restyle(wxStyledTextCtrl& c, int line) {
  c.Colourise(c.PositionFromLine(line), c.GetLineEndPosition(std::min(line + 40, c.GetLineCount() - 1)));
}

// Microseconds per key for `keys` keys typed at the end of lines from 5000 on.
double TypeInto(wxStyledTextCtrl& c, CodeEditorCtrl* ours, int keys) {
  Clock::duration spent{};
  int line = 5000;
  std::size_t at = 0;
  c.GotoPos(c.GetLineEndPosition(line));
  for (int k = 0; k < keys; ++k) {
    if (at == TYPED.size()) {
      // A fresh line, outside the timed part (that is where the syntax check runs).
      at = 0;
      line += 12;
      c.GotoPos(c.GetLineEndPosition(line));
      if (ours) {
        wxStyledTextEvent update(wxEVT_STC_UPDATEUI, c.GetId());
        ours->OnUpdateUI(update);
      }
    }
    const char ch = TYPED[at++];
    const auto start = Clock::now();
    c.AddText(wxString(ch));
    if (ours) {
      wxStyledTextEvent added(wxEVT_STC_CHARADDED, c.GetId());
      added.SetKey(ch);
      ours->OnCharAdded(added);
      wxStyledTextEvent update(wxEVT_STC_UPDATEUI, c.GetId());
      ours->OnUpdateUI(update);
    }
    Restyle(c, line);
    spent += Clock::now() - start;
  }
  return std::chrono::duration<double, std::micro>(spent).count() / keys;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    int keys = 2000, runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
      if (argv[i] == "--keys") keys = std::atoi(argv[i + 1].utf8_str());
      if (argv[i] == "--runs") runs = std::atoi(argv[i + 1].utf8_str());
    }
    BuildConstants constants = TarnBuild::Current();
    constants.INSTALL_DIR = KESTREL_BENCH_INSTALL;
    TarnBuild::OverrideForTest(constants);
    // The controller loads the toolbox's PNG pictures, as the program does.
    wxInitAllImageHandlers();
    InitLanguageTables();
    auto settings = Settings::getInstance();
    settings->ide_precheckSyntax = false;
    App().node_port = 1;  // nothing listens: a check (outside the timing) fails at once
    IDEController controller(settings);

    const std::string text = Module(10000);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 700));
    frame->Show();
    std::vector<double> bare, ours;
    for (int r = 0; r < runs; ++r) {
      {
        auto* c = new wxStyledTextCtrl(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
        c->SetLexer(wxSTC_LEX_VBSCRIPT);
        for (const KeywordSet* set : {&VB_KW, &VB_UKW1, &VB_UKW2, &VB_UKW3})
          c->SetKeyWords(set->number, wxString::FromUTF8(LexerKeywords(*set)));
        c->SetTextRaw(text.c_str());
        c->Colourise(0, -1);
        bare.push_back(TypeInto(*c, nullptr, keys));
        c->Destroy();
      }
      {
        CodeEditorCtrl::Options o;
        o.text = text;
        o.size = frame->GetClientSize();
        auto* c = new CodeEditorCtrl(frame, controller, "BASIC", o);
        c->Colourise(0, -1);
        ours.push_back(TypeInto(*c, c, keys));
        c->Destroy();
      }
      wxTheApp->ProcessPendingEvents();
    }
    const double b = Median(bare), o = Median(ours);
    std::printf("keys per run %d, runs %d\n", keys, runs);
    std::printf("bare styled text control: %.1f us per key\n", b);
    std::printf("code control:             %.1f us per key\n", o);
    std::printf("ratio: %.2f\n", o / b);
    bench::PrintResult("code view keystroke", "a bare styled text control",
                       bench::Printf("%.1f µs against %.1f µs per key (%.2f×)", o, b, o / b), o / b, "none set", true);
    std::fflush(stdout);
    frame->Destroy();
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  wxApp::SetInstance(new BenchApp);  // the app class is local: no wxGetApp
  return wxEntry(argc, argv);
}
