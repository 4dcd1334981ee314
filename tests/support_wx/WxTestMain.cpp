/*
 * Runs a GUI test program without a user: main starts the toolkit, routes its asserts into test
 * failures and registers a hook that takes over modal dialogs. Tests queue answers in
 * ModalAnswers, the hook pops one for each dialog and records what was shown, and a listener
 * clears both before the next test. The other functions pump events, since nothing is painted or
 * moved until the loop runs, and read the screen.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "WxTestSupport.h"
#include "core/dialogs/ClipboardMessageDialog.h"

namespace kestrel::test {

// Weak, so a test executable that defines its own CreateTestApp replaces this one at link time
// without a duplicate symbol error.
__attribute__((weak)) wxApp* CreateTestApp() { return new wxApp; }

ModalAnswers& ModalAnswers::Get() {
  static ModalAnswers answers;
  return answers;
}

// Leaves `out` untouched when the queue is empty, so the caller's preset default stands.
bool ModalAnswers::Pop(ModalAnswer& out) {
  if (answers_.empty()) return false;
  out = answers_.front();
  answers_.pop_front();
  return true;
}

void PumpEvents(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    wxYield();
  }
}

wxBitmap ReadScreen(const wxRect& r) {
  wxBitmap shot(r.GetSize());
  wxScreenDC source;
#ifdef __WXGTK3__
  // The screen's drawing surface keeps a copy of what an earlier read saw;
  // marked dirty, it is read again.
  using Target = void* (*)(void*);
  using MarkDirty = void (*)(void*);
  // Looked up among the libraries already loaded, so the tests need not link cairo themselves; if
  // either symbol is missing the refresh is skipped.
  auto target = reinterpret_cast<Target>(dlsym(RTLD_DEFAULT, "cairo_get_target"));
  auto markDirty = reinterpret_cast<MarkDirty>(dlsym(RTLD_DEFAULT, "cairo_surface_mark_dirty"));
  if (void* cr = source.GetImpl()->GetCairoContext(); cr && target && markDirty) markDirty(target(cr));
#endif
  wxMemoryDC memory(shot);
  memory.Blit(0, 0, r.width, r.height, &source, r.x, r.y);
  // The bitmap must be selected out of the memory DC before others use it.
  memory.SelectObject(wxNullBitmap);
  return shot;
}

wxImage SaveScreenShot(wxWindow* window, const std::string& name) {
  // Every window painted before the screen is read.
  std::function<void(wxWindow*)> paint = [&](wxWindow* w) {
    w->Refresh();
    w->Update();
    for (wxWindow* child : w->GetChildren()) paint(child);
  };
  // Repeated because a repaint reaches the screen some time after it is asked for: each round
  // paints the window tree, waits 20 ms and handles what arrived.
  for (int i = 0; i < 5; ++i) {
    paint(window);
    wxMilliSleep(20);
    PumpEvents(2);
  }
  return SaveScreenArea(window->GetScreenRect(), name);
}

wxImage SaveScreenArea(const wxRect& screen, const std::string& name) {
  wxBitmap shot = ReadScreen(screen);
  const std::filesystem::path folder = InstallTree().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  shot.SaveFile(wxString::FromUTF8((folder / (name + ".png")).string()), wxBITMAP_TYPE_PNG);
  return shot.ConvertToImage();
}

// Settled means two readings in a row agree. `last` starts as an empty rectangle, so the first
// reading of a real window cannot match by itself. PumpUntil calls the lambda once more after it
// first answers true, and `last` then holds that newest reading.
wxRect SettledRect(wxWindow* w) {
  EXPECT_TRUE(PumpUntil([&] { return w->IsShownOnScreen(); }, 20000));
  wxRect last;
  PumpUntil(
      [&] {
        const wxRect now = w->GetScreenRect();
        const bool same = now == last;
        last = now;
        PumpEvents(5);
        return same;
      },
      60000);
  return last;
}

void DragBy(wxWindow* w, wxPoint from, wxPoint by) {
  wxMilliSleep(600);
  wxUIActionSimulator sim;
  sim.MouseMove(w->ClientToScreen(from));
  PumpEvents(3);
  sim.MouseDown();
  PumpEvents(3);
  for (int i = 1; i <= 8; ++i) {
    // Multiplying before dividing makes the eighth step land exactly on the target: for by.x = 20
    // the offsets run 2, 5, 7, 10, 12, 15, 17, 20.
    sim.MouseMove(w->ClientToScreen(from + wxPoint(by.x * i / 8, by.y * i / 8)));
    PumpEvents(2);
    wxMilliSleep(10);
    PumpEvents(2);
  }
  // Every motion is handled before the release.
  wxMilliSleep(50);
  PumpEvents(5);
  sim.MouseUp();
  PumpEvents(5);
}

// `done` is called again for the result, so it must bear repeated calls. The limit counts the 10
// ms sleeps alone; time spent handling events comes on top.
bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  for (int waited = 0; !done() && waited < limitMs; waited += 10) {
    PumpEvents(1);
    wxMilliSleep(10);
  }
  return done();
}

namespace {

// The message-box picture a dialog shows, compared with the toolkit's art.
std::string DrawnIcon(wxWindow* dialog) {
  static const std::pair<const char*, const char*> kinds[] = {{"question", wxART_QUESTION},
                                                              {"error", wxART_ERROR},
                                                              {"warning", wxART_WARNING},
                                                              {"information", wxART_INFORMATION}};
  // Looks at direct children only and answers the first kind whose size and colour bytes match;
  // alpha is not compared. The size test comes before std::equal so that it cannot read past the
  // icon's data.
  for (wxWindow* child : dialog->GetChildren()) {
    auto* picture = dynamic_cast<wxStaticBitmap*>(child);
    if (!picture) continue;
    const wxImage shown = picture->GetBitmap().ConvertToImage();
    for (const auto& [name, art] : kinds) {
      const wxImage icon = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX).ConvertToImage();
      if (shown.IsOk() && icon.IsOk() && shown.GetSize() == icon.GetSize() &&
          std::equal(shown.GetData(), shown.GetData() + 3 * shown.GetWidth() * shown.GetHeight(), icon.GetData()))
        return name;
    }
  }
  return {};
}

class AnsweringHook : public wxModalDialogHook {
 protected:
  // Called by the toolkit before a dialog is run. Returning wxID_NONE lets it show as usual;
  // another id keeps it off the screen and becomes the result of ShowModal.
  int Enter(wxDialog* dialog) override {
    ShownDialog shown;
    shown.caption = dialog->GetTitle().utf8_string();
    int fallback = wxID_CANCEL;
    wxFileDialog* file = dynamic_cast<wxFileDialog*>(dialog);
    wxDirDialog* dir = dynamic_cast<wxDirDialog*>(dialog);
    if (auto* m = dynamic_cast<wxMessageDialogBase*>(dialog)) {
      shown.kind = "message";
      shown.icon = DrawnIcon(dialog);
      shown.caption = m->GetCaption().utf8_string();
      shown.text = m->GetMessage().utf8_string();
      if (!m->GetExtendedMessage().empty()) shown.text += "\n" + m->GetExtendedMessage().utf8_string();
      long st = m->GetMessageDialogStyle();
      shown.style = st;
      // A box with neither Yes/No nor Cancel can only be acknowledged, so its default is OK. One
      // with either of them falls back to wxID_CANCEL.
      if (!(st & (wxYES_NO | wxCANCEL))) fallback = wxID_OK;
    } else if (file) {
      shown.kind = "file";
      shown.text = file->GetMessage().utf8_string();
    } else if (dir) {
      shown.kind = "dir";
      shown.text = dir->GetMessage().utf8_string();
    } else {
      shown.kind = "dialog";
      if (auto* c = dynamic_cast<ClipboardMessageDialog*>(dialog)) shown.text = c->text->GetValue().utf8_string();
    }
    // Preset with the default, which Pop overwrites only when an answer is queued; `answered`
    // keeps which of the two happened.
    ModalAnswer answer{fallback, {}, {}};
    shown.answered = ModalAnswers::Get().Pop(answer);
    if (answer.live) {
      // Recorded before the dialog runs, so `live` can already find its entry in `shown`. The
      // callback is copied into the lambda because `answer` is gone by the time it runs.
      ModalAnswers::Get().shown.push_back(shown);
      // Runs once the modal run has started; wxID_NONE lets the dialog show.
      wxTheApp->CallAfter([dialog, live = answer.live] { live(dialog); });
      return wxID_NONE;
    }
    // The dialog never opens here, so the path is set on it for the caller to read back as if
    // chosen.
    if (file && !answer.path.empty()) file->SetPath(wxString::FromUTF8(answer.path));
    if (dir && !answer.path.empty()) dir->SetPath(wxString::FromUTF8(answer.path));
    ModalAnswers::Get().shown.push_back(shown);
    return answer.id;
  }
  void Exit(wxDialog*) override {}
};

// A toolkit assert would be a message box for a user: in a test it fails the test.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  // A non-fatal failure: the test is marked failed and continues after the assert.
  ADD_FAILURE() << "wx assert at " << file.utf8_string() << ":" << line << " in " << func.utf8_string() << ": "
                << cond.utf8_string() << (msg.empty() ? "" : " - " + msg.utf8_string());
}

// Each test starts with an empty queue and record.
class ResetAnswers : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ModalAnswers::Get().Clear(); }
};

}  // namespace
}  // namespace kestrel::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The instance must be set before wxInitializer, which starts the toolkit with the application
  // object it finds.
  wxApp::SetInstance(kestrel::test::CreateTestApp());
  wxInitializer init(argc, argv);
  if (!init.IsOk()) {
    std::fprintf(stderr, "cannot initialise the toolkit (is there a display?)\n");
    return 1;
  }
  // SetActiveTarget hands back the former target, which the caller then owns.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxSetAssertHandler(kestrel::test::FailOnAssert);
  kestrel::test::AnsweringHook hook;
  hook.Register();
  ::testing::UnitTest::GetInstance()->listeners().Append(new kestrel::test::ResetAnswers);
  int rc = RUN_ALL_TESTS();
  hook.Unregister();
  return rc;
}
