// The modal "Choose a Sample" dialog: the samples catalogue as a two-column
// tree with a search field. After the modal run the caller reads `results`.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <wx/dialog.h>
#include <wx/treelist.h>

#include "net/SamplesCatalogue.h"

class wxButton;
class wxImageList;
class wxSearchCtrl;

namespace kestrel {

class IDEController;
class Settings;

class OpenSampleDialog : public wxDialog {
 public:
  // Throws OpenSampleDialogError when the catalogue offers nothing to choose
  // and no earlier choice is stored.
  OpenSampleDialog(wxWindow* parent, IDEController& controller);
  ~OpenSampleDialog() override;

  // The chosen sample's project file after Open, else nothing.
  std::optional<std::string> results;

  // What the controls call; tests call them too.
  void Rebuild(const std::string& term);
  void Search(const std::string& term);  // as typing into the search field
  void Open();                           // the Open button and activating a sample
  void CloseBox();                       // the window's close box
  void Cancel();                         // the Cancel button and Escape

  wxTreeListCtrl* tree() const { return tree_; }
  wxSearchCtrl* search() const { return search_; }
  wxButton* openButton() const { return open_; }
  const std::set<std::string>& openCategories() const { return open_categories_; }
  // The sample an item carries, or none for a category.
  const samples::Sample* SampleOf(wxTreeListItem item) const;

 private:
  bool AddCategory(wxTreeListItem parent, const samples::SampleCategory& category);
  void AddSample(wxTreeListItem parent, const samples::Sample& sample);
  bool Matches(const samples::Sample& sample) const;
  bool HasMatch(const samples::SampleCategory& category) const;
  void ShowSelected(wxTreeListItem item);
  void RefreshOpen();
  void StoreChoice();
  void Finish(int code);
  void OnExpandedChanged(wxTreeListItem item, bool expanded);

  Settings& settings_;
  samples::SampleCategory catalogue_;
  std::set<std::string> open_categories_;
  std::optional<std::string> stored_selection_;
  std::string term_;  // lower case; empty: no search in force
  wxTreeListItem stored_item_;
  bool building_ = false;
  std::shared_ptr<wxImageList> images_;
  int img_folder_ = -1, img_folder_open_ = -1, img_sample_ = -1;
  wxTreeListCtrl* tree_ = nullptr;
  wxSearchCtrl* search_ = nullptr;
  wxButton* open_ = nullptr;
};

// What the caller of the dialog needs: the chosen project file after Open,
// and the dialog's size as it closed (for ide_openSampleDialog_windowSize).
struct OpenSampleOutcome {
  std::optional<std::string> path;
  std::pair<int, int> size;
};
// Runs the dialog modal over `parent`; throws OpenSampleDialogError as the
// dialog's construction does.
OpenSampleOutcome RunOpenSampleDialog(wxWindow* parent, IDEController& controller);

}  // namespace kestrel
