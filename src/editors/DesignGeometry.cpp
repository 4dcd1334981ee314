/*
 * Turns pointer positions and drags into bounded element rectangles, and property values into
 * whole numbers and sizes. A Selector maps a point to a handle number, and the same number later
 * tells its resize which edges to shift; move and resize store the new rectangle first and then
 * show it through the runner, if one was given. SurfaceSize builds on DesignSize, which starts
 * from DefaultFormSize and reads the form's properties with WholeNumber.
 */
#include "editors/DesignGeometry.h"

#include <algorithm>
#include <cctype>

#include "base/StrFormat.h"
#include "base/WholeNumber.h"
#include "core/controller/FormSize.h"
#include "model/object/TarnObject.h"
#include "model/project/ProjectJson.h"

namespace kestrel::design {

// Handles 1, 7 and 8 sit on the left edge and 3, 4 and 5 on the right; 2 and 6 shift only the top
// or bottom.
bool ChangesWidth(int h) { return h == 1 || h == 3 || h == 4 || h == 5 || h == 7 || h == 8; }
bool ChangesHeight(int h) { return h == 1 || h == 2 || h == 3 || h == 5 || h == 6 || h == 7; }

std::string JsString(const std::string& text) { return JsValue(Json(text)); }

std::string JsValue(const Json& value) {
  // Bytes that are not valid UTF-8 become replacement characters; the default handler would throw.
  std::string out = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  // "</script>" inside a literal would end the script element around it.
  std::string safe;
  safe.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    safe += out[i];
    // JSON reads "\/" as a plain "/", so "</b>" goes out as "<\/b>" and still decodes to the same
    // text.
    if (out[i] == '<' && i + 1 < out.size() && out[i + 1] == '/') safe += '\\';
  }
  return safe;
}

std::string RectList(const Rect& r) { return Fmt("[{}, {}, {}, {}]", r.left, r.top, r.width, r.height); }

Selector::Selector(Runner run, std::string i, Rect element, long bw, long bh, bool res)
    : id(std::move(i)), element_rect(element), bounds_width(bw), bounds_height(bh), resizable(res), run_(std::move(run)) {
  const long grow = resizable ? 4 : 1;
  // A resizable element at 10, 10 of 100 by 50 gets the frame 6, 6, 108, 58.
  frame = {element.left - grow, element.top - grow, element.width + 2 * grow, element.height + 2 * grow};
}

int Selector::get_grab_handle(long x, long y, bool no_resize) const {
  if (!frame.Contains(x, y)) return -1;
  if (no_resize || !resizable) return 0;
  const long px = x - frame.left, py = y - frame.top;
  const long m = GRAB_MARGIN;
  // With a frame of 108 by 58, px 3 and py 30 give 8, and py 51 gives 7. The left zone is tested
  // first, so it wins where a narrow frame makes both zones overlap.
  if (px < m) return py < m ? 1 : py >= frame.height - m ? 7 : 8;
  if (px >= frame.width - m) return py < m ? 3 : py >= frame.height - m ? 5 : 4;
  return py < m ? 2 : py >= frame.height - m ? 6 : 0;
}

void Selector::move(long dx, long dy) {
  Rect& e = element_rect;
  // The upper limit last: an element wider than the surface goes negative.
  e.left = std::min(std::max(0L, e.left + dx), bounds_width - e.width);
  e.top = std::min(std::max(0L, e.top + dy), bounds_height - e.height);
  if (run_) run_("Tarn.designEditor.setFrameRect(" + JsString(id) + ", " + RectList(e) + ", true)");
}

void Selector::resize(long dx, long dy, int h) {
  Rect& e = element_rect;
  long left = e.left, top = e.top, r = e.left + e.width, b = e.top + e.height;
  // The opposite edge stays put and limits the drag: left 10 and width 50 with dx 100 stop at 55,
  // which leaves MIN_SIZE.
  if (h == 1 || h == 7 || h == 8) left = std::min(std::max(0L, left + dx), r - MIN_SIZE);
  if (h == 3 || h == 4 || h == 5) r = std::min(std::max(left + MIN_SIZE, r + dx), bounds_width);
  if (h == 1 || h == 2 || h == 3) top = std::min(std::max(0L, top + dy), b - MIN_SIZE);
  if (h == 5 || h == 6 || h == 7) b = std::min(std::max(top + MIN_SIZE, b + dy), bounds_height);
  e = {left, top, r - left, b - top};
  if (run_) run_("Tarn.designEditor.setFrameRect(" + JsString(id) + ", " + RectList(e) + ")");
}

long Snap(long value, long step) {
  if (step <= 1) return value;
  // C++ gives the remainder the sign of the value: -14 with step 10 has -4, corrected to 6, and
  // rounds to -10.
  long m = value % step;
  if (m < 0) m += step;  // the grid lies on multiples of the step on both sides of 0
  return 2 * m < step ? value - m : value + (step - m);
}

bool IsPercent(const Json& v) {
  return v.is_string() && v.get_ref<const std::string&>().find('%') != std::string::npos;
}

std::string PercentText(double value, double dimension) { return FloatText(value / dimension * 100) + "%"; }

std::optional<long> WholeNumber(const Json& v) {
  if (v.is_number_integer()) return v.get<long>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // 12.0 passes as 12, while 12.5 gives none.
    if (d == static_cast<double>(static_cast<long>(d))) return static_cast<long>(d);
    return std::nullopt;
  }
  if (!v.is_string()) return std::nullopt;
  std::string s = v.get<std::string>();
  auto first = s.find_first_not_of(" \t");
  auto last = s.find_last_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  s = s.substr(first, last - first + 1);
  if (s.size() > 18) return std::nullopt;
  return ParseWholeNumber(s, NumberSign::Allowed);
}

std::pair<long, long> DefaultFormSize(const std::string& text) { return FormSize(text); }

std::pair<long, long> DesignSize(const TarnObject& form, const std::string& defaultFormSize) {
  auto [w, h] = DefaultFormSize(defaultFormSize);
  // A zero or a value that WholeNumber cannot read keeps the default, separately for each side.
  if (auto dw = WholeNumber(form.GetProperty("designWidth")); dw && *dw) w = *dw;
  if (auto dh = WholeNumber(form.GetProperty("designHeight")); dh && *dh) h = *dh;
  return {w, h};
}

std::pair<long, long> SurfaceSize(const TarnObject& form, const std::string& defaultFormSize) {
  auto [w, h] = DesignSize(form, defaultFormSize);
  return {w + 4, h + 4};
}

}  // namespace kestrel::design
