// The CSS view of the project page: the code view on the page's
// "styleheaders" with the CSS lexer. The page's language still chooses the
// comment marker, the formatter and the context menu's entries.
#pragma once
#include "editors/CodeEditor.h"

namespace kestrel {

class CSSEditor : public CodeEditor {
 public:
  CSSEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* embedded = nullptr);

  std::string display_view() const override { return "CSS"; }
  void do_refresh(const OptSelection& selection = std::nullopt) override;
  void update_property(const Selection& selection, const std::string& property, const Json& value,
                       bool batch = false) override;

  void FormatCode() override;
  void ViewJavascript() override;
  void RunESLint() override;

 protected:
  void OnTextModified(TextEvent& event) override;
};

}  // namespace kestrel
