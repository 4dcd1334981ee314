// The one modeless Find and Replace dialog. It only builds requests from its
// boxes and options and sends them as controller messages; the controller
// makes it on first use and it is hidden, never destroyed, when closed.
#pragma once
#include <optional>
#include <string>

#include <wx/dialog.h>

#include "core/controller/IDEController.h"
#include "core/controller/ViewServices.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxRadioBox;

namespace kestrel {

class Find : public wxDialog, public IFindDialog {
 public:
  Find(wxWindow* parent, IDEController& controller);
  ~Find() override;

  std::string find_text() const override;
  void set_find_text(const std::optional<std::string>& text) override;
  void Present() override;

  // The request of the current boxes and options.
  Json Request() const;

  const int MAX_ITEMS;
  wxComboBox* findCombo = nullptr;
  wxComboBox* replaceCombo = nullptr;
  wxChoice* scopeChoice = nullptr;
  wxCheckBox* wholeWord = nullptr;
  wxCheckBox* matchCase = nullptr;
  wxRadioBox* direction = nullptr;
  wxButton* findNextButton = nullptr;
  wxButton* replaceButton = nullptr;
  wxButton* replaceAllButton = nullptr;
  wxButton* cancelButton = nullptr;

 private:
  void OnFindNext();
  void OnReplace();
  void OnReplaceAll();
  void OnShown();
  // Stores the options and the histories in the settings, then hides.
  void Closing();
  void UpdateHistory(wxComboBox* box) const;

  IDEController& controller_;
};

}  // namespace kestrel
