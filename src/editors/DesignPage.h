// The design page of one form and the wait for it: the block that the page
// gets before "</body>" (the bridge script, the ready function that shows
// the form, draws the grid and runs the widgets' scripts, and the load
// token), the wrapping of page calls and the decoding of their answers, and
// the load wait that polls token, ready flag and element map at idle time.
// No windows here: the editor supplies the page through DesignPageLink.
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrel::design {

using Json = nlohmann::ordered_json;

struct DesignBlockInput {
  std::string form_id;
  std::string uuid;     // the load token
  bool grid = false;    // ide_designGrid
  long grid_width = 0;  // design size less the border width
  long grid_height = 0;
  std::string child_js;  // the form's children's scripts, inserted verbatim
};

// 32 lower-case hexadecimal digits of a fresh random UUID.
std::string NewLoadToken();
std::string DesignBlock(const DesignBlockInput& in);
// The form's design HTML with the block in place of "</body>" and
// "<title>Design: " in place of "<title>".
std::string DesignPageHtml(std::string formHtml, const std::string& block);

// The script that runs one expression: its value, JSON-encoded in a list,
// becomes the page's title and the script's result; a throwing expression
// answers an error record instead of throwing, so that the toolkit never
// reports it.
std::string WrapExpression(const std::string& expression);
// The value of a wrapped script's result; none for a failed script (logged
// as "RunScript failed!"). A result that is no JSON is logged and taken as
// the text itself.
std::optional<Json> DecodeResult(bool success, const std::string& output);

// The load token of the page shown; null while its design block has not run
// yet (between loads the document has no Tarn object to ask).
extern const char* const kShownToken;

// What the load wait needs of the editor.
class DesignPageLink {
 public:
  virtual ~DesignPageLink() = default;
  // Runs one expression and answers its value, none on failure.
  virtual std::optional<Json> Read(const std::string& expression) = 0;
  // Generates and loads the page again.
  virtual void Reload() = 0;
  // Ids of every object inside the form.
  virtual std::set<std::string> ValidIds() const = 0;
  virtual bool Dragging() const = 0;
  virtual void WaitCursor(bool on) = 0;
};

class DesignLoader {
 public:
  explicit DesignLoader(DesignPageLink& link) : link_(link) {}

  // A new page was written and its load asked for.
  void Started(std::string token);
  // The web view reported a loaded page with this title.
  void Loaded(const std::string& title);
  // One idle step while `bound`.
  void Idle();
  // Actions that wait for the element map run in the order added.
  void Defer(std::function<void()> action) { deferred.push_back(std::move(action)); }
  bool MapReady() const { return map.has_value() && !map->empty(); }

  std::optional<Json> map;  // id -> [left, top, width, height]
  std::vector<std::function<void()>> deferred;
  std::string load_uuid;
  bool idling = false;
  bool bound = false;  // the idle step runs at idle events

 private:
  DesignPageLink& link_;
};

}  // namespace kestrel::design
