// The arithmetic of the design view: selection frames and their grab
// handles, moves and resizes bounded by the surface, grid rounding, the
// percent texts of positions and sizes, and the form's design size. No
// windows here, so that every rule is tested without a display.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace kestrel {

class TarnObject;

namespace design {

using Json = nlohmann::ordered_json;

struct Rect {
  long left = 0, top = 0, width = 0, height = 0;
  bool Contains(long x, long y) const { return left <= x && x < left + width && top <= y && y < top + height; }
  bool operator==(const Rect&) const = default;
};

// The grab zones are this wide inside a frame; no resize makes an element
// smaller than MIN_SIZE; a gesture starts past DRAG_THRESHOLD pixels.
inline constexpr long GRAB_MARGIN = 7;
inline constexpr long MIN_SIZE = 5;
inline constexpr long DRAG_THRESHOLD = 2;

// Handles clockwise from the top-left corner: 1..8; 0 inside; -1 outside.
bool ChangesWidth(int handle);
bool ChangesHeight(int handle);

// A script text for the page: the id or text as a JSON string literal that
// cannot end a script element.
std::string JsString(const std::string& text);
std::string JsValue(const Json& value);
std::string RectList(const Rect& r);

// A selection frame over one widget. The frame rectangle stays as it was
// made; moves and resizes change only the element rectangle and show it
// through `run` (a page call).
class Selector {
 public:
  using Runner = std::function<void(const std::string& script)>;
  Selector(Runner run, std::string id, Rect element, long boundsWidth, long boundsHeight, bool resizable);

  int get_grab_handle(long x, long y, bool no_resize = false) const;
  void move(long dx, long dy);
  void resize(long dx, long dy, int handle);

  Rect frame;
  std::string id;
  Rect element_rect;
  // What the drawn box adds to the element's own left, top, width and
  // height (margins, padding, borders), taken off before a value is stored.
  Rect css_offset;
  long bounds_width, bounds_height;
  bool resizable;

 private:
  Runner run_;
};

// Rounds to the grid: half-way rounds up.
long Snap(long value, long step);

// A text holding "%".
bool IsPercent(const Json& value);
// (v / d) * 100 as the shortest round-trip decimal with a fraction, then "%".
std::string PercentText(double value, double dimension);
// A number or a text of decimal digits (an optional sign) as a whole number.
std::optional<long> WholeNumber(const Json& value);

// The page's default form size: "320x480" and "320x480xR" give 320, 480.
std::pair<long, long> DefaultFormSize(const std::string& text);
// The form's design size: the default, replaced by designWidth and
// designHeight where they are set (non-zero).
std::pair<long, long> DesignSize(const TarnObject& form, const std::string& defaultFormSize);
// The web view's size at construction: the design size plus 4 each way.
std::pair<long, long> SurfaceSize(const TarnObject& form, const std::string& defaultFormSize);

}  // namespace design
}  // namespace kestrel
