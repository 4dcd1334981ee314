// Find and replace across the current code, the open code tabs and all code
// of the project. The dialog builds each request; the step inside one text
// is the active view's (FindNext, Replace, ReplaceAll through the work
// panel); here the search is carried from object to object and replacements
// over several objects are made on the stored scripts.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "core/controller/FindPattern.h"
#include "core/controller/IDEController.h"
#include "core/controller/IDEPanel.h"

namespace kestrel {

namespace {

const log::Logger& Log() {
  static const log::Logger& l = log::GetLogger("IDEController");
  return l;
}

int IntOf(const Json& request, const char* name, int fallback) {
  auto it = request.find(name);
  return it != request.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

bool BoolOf(const Json& request, const char* name) {
  auto it = request.find(name);
  return it != request.end() && Truthy(*it);
}

std::string TextOf(const Json& request, const char* name) {
  auto it = request.find(name);
  return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// By id, comparing code points (upper case before lower case). Each id is
// read once: reading it walks the object's stored values.
void SortById(std::vector<TarnObjectPtr>& objects) {
  std::vector<std::pair<std::string, TarnObjectPtr>> keyed;
  keyed.reserve(objects.size());
  for (auto& object : objects) keyed.emplace_back(object->Id(), std::move(object));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) objects[i] = std::move(keyed[i].second);
}

bool Holds(const std::vector<TarnObjectPtr>& objects, const TarnObjectPtr& object) {
  return object && std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Equal when every named value is equal, whatever the order of the names.
bool SameRequest(const Json& a, const Json& b) {
  if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
  for (auto it = a.begin(); it != a.end(); ++it) {
    auto other = b.find(it.key());
    if (other == b.end() || *other != it.value()) return false;
  }
  return true;
}

long PositionOf(const Json& answer) {
  return answer.is_number() ? answer.get<long>() : 0;  // false (nobody answered) counts as 0
}

}  // namespace

Json FindStart::ToJson() const { return Json{{"pos", pos}, {"obj", obj ? Json(obj->Uuid()) : Json()}, {"wrap", wrap}}; }

void IDEController::InstallFindHandlers() {
  handlers_.Add("CanFindNext", [this](const MessageArgs&) -> Json { return find_next_message.has_value(); });
  handlers_.Add("FindReplaceDialog", [this](const MessageArgs&) -> Json {
    FindReplaceDialog();
    return nullptr;
  });
  handlers_.Add("FindNext", [this](const MessageArgs& a) -> Json {
    return FindNext(a.kwargs.empty() ? std::nullopt : std::optional<Json>(a.kwargs));
  });
  handlers_.Add("ReplaceAll", [this](const MessageArgs& a) -> Json {
    std::optional<long> count = ReplaceAll(a.kwargs);
    return count ? Json(*count) : Json();
  });
}

Json IDEController::WorkMessage(const std::string& method, MessageArgs args) {
  if (closing || !_work) return nullptr;
  return _work->Message(method, args);
}

std::vector<TarnObjectPtr> IDEController::FindScope(int scope) const {
  std::vector<TarnObjectPtr> objects;
  if (scope == SCOPE_OPEN_DOCS)
    objects = open_objects();
  else if (scope == SCOPE_PROJECT)
    objects = code_objects();
  objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
  return objects;
}

void IDEController::find_passed_start() {
  find_next_start.wrap = false;
  _found = false;
}

FindPattern IDEController::FindReplaceRegex(const Json& request) const {
  return FindPattern(TextOf(request, "find"), BoolOf(request, "match_case"), BoolOf(request, "whole_word"));
}

void IDEController::FindReplaceDialog() {
  Json selected = Message(this, IDECMessages::MSG_GET_SELECTED_TEXT);
  std::optional<std::string> seed;
  if (selected.is_string() && !selected.get_ref<const std::string&>().empty()) seed = selected.get<std::string>();
  Log().Debug("Find dialog asked for, seed: " + selected.dump());
  if (!_find && make_find_dialog) _find = make_find_dialog(*this);
  if (!_find) {
    Log().Warning("No find dialog to show");
    return;
  }
  _find->set_find_text(seed);
  _find->Present();
}

bool IDEController::FindNext(const std::optional<Json>& given) {
  _found = true;
  bool fresh = false;
  if (given && (!find_next_message || !SameRequest(*given, *find_next_message))) {
    find_next_message = *given;
    const int scope = IntOf(*given, "scope", SCOPE_CURRENT_DOC);
    if (current_view() != std::optional<std::string>("Code")) {
      std::vector<TarnObjectPtr> objects = FindScope(scope);
      SortById(objects);
      if (!objects.empty()) select({objects.front()}, "Code");
    }
    fresh = true;
  } else if (!find_next_message) {
    return _found;  // nothing to repeat
  } else {
    const int scope = IntOf(*find_next_message, "scope", SCOPE_CURRENT_DOC);
    if (scope == SCOPE_CURRENT_DOC)
      fresh = current_object() != find_next_start.obj;
    else
      fresh = !Holds(FindScope(scope), find_next_start.obj);
  }
  if (fresh)
    find_next_start = FindStart{PositionOf(Message(this, IDECMessages::MSG_GET_CURRENT_POS)), current_object(), false};

  const Json request = *find_next_message;
  const int scope = IntOf(request, "scope", SCOPE_CURRENT_DOC);
  const bool down = IntOf(request, "dir", DIR_DOWN) != DIR_UP;
  auto step = [&]() -> Json {
    return WorkMessage("FindNext", MessageArgs(Json::array(), Json{{"find_message", request},
                                                                   {"find_start", find_next_start.ToJson()}}));
  };

  SetStatusText(Translate("Ready"));
  Json answer = step();
  // Each round finds, or moves on towards the start object, where the view
  // notices the passed start. The bound ends a search that no view answers
  // (no page, closing, nothing in scope) or that never comes back to a view
  // of its start object.
  std::size_t rounds = 0;
  std::size_t limit = 2;
  while (!Truthy(answer)) {
    if (answer.is_null() || ++rounds > limit) {
      _found = false;
      break;
    }
    find_next_start.wrap = true;
    SetStatusText(Translate("Find reached the end of the current code."));
    if (scope != SCOPE_CURRENT_DOC) {
      std::vector<TarnObjectPtr> objects = FindScope(scope);
      if (objects.empty()) {
        _found = false;
        break;
      }
      if (scope == SCOPE_OPEN_DOCS) _commit(objects);
      SortById(objects);
      limit = objects.size() + 2;
      const FindPattern pattern = FindReplaceRegex(request);
      auto at = std::find(objects.begin(), objects.end(), current_object());
      std::size_t index = at == objects.end() ? objects.size() - 1 : static_cast<std::size_t>(at - objects.begin());
      TarnObjectPtr target;
      for (std::size_t i = 1; i <= objects.size(); ++i) {
        const TarnObjectPtr& candidate = objects[(index + i) % objects.size()];
        if (candidate == find_next_start.obj || pattern.Matches(candidate->GetText("script"))) {
          target = candidate;
          break;
        }
      }
      if (!target) {
        // Nothing matches and the start object is out of scope: no view
        // would ever notice the passed start.
        _found = false;
        break;
      }
      select({target}, "Code");
    }
    if (down) {
      Message(this, IDECMessages::MSG_GOTO_POS, MessageArgs(Json::array({0})));
    } else {
      const long length = PositionOf(Message(this, IDECMessages::MSG_GET_LENGTH));
      Message(this, IDECMessages::MSG_GOTO_POS, MessageArgs(Json::array({length})));
    }
    answer = step();
  }
  // A search that found nothing has ended; its wrap notice must not outlive it.
  if (!_found) SetStatusText(Translate("Ready"));
  return _found;
}

std::optional<long> IDEController::ReplaceAll(const Json& request) {
  const int scope = IntOf(request, "scope", SCOPE_CURRENT_DOC);
  if (scope == SCOPE_CURRENT_DOC) {
    Json answer = WorkMessage("ReplaceAll", MessageArgs(Json::array(), Json{{"find_message", request}}));
    if (!answer.is_number()) return std::nullopt;
    return answer.get<long>();
  }
  std::vector<TarnObjectPtr> objects = FindScope(scope);
  _commit(objects);
  const FindPattern pattern = FindReplaceRegex(request);
  const std::string replacement = TextOf(request, "replace");
  long count = 0;
  Selection changed;
  for (const auto& object : objects) {
    std::string script = object->GetText("script");
    const std::size_t n = pattern.ReplaceAll(script, replacement);
    if (n == 0) continue;
    object->SetProperty("script", script);
    changed.push_back(object);
    count += static_cast<long>(n);
  }
  if (count > 0) _dirty = true;
  refresh(changed, false);
  return count;
}

void IDEController::open_function_def(const std::string& name) {
  static const char* const patterns[] = {"Function {}(", "Function {}", "Sub {}(",       "Sub {}", "function {}(",
                                         "function {}",  "{}=function", "{} = function", "{} = (", "{} = async ("};
  Log().Info("Looking for the definition of " + name);
  for (const char* pattern : patterns) {
    std::string text = pattern;
    text.replace(text.find("{}"), 2, name);
    Log().Info("Trying " + text);
    const Json request{{"find", text},    {"replace", ""},          {"match_case", true}, {"whole_word", false},
                       {"dir", DIR_DOWN}, {"scope", SCOPE_PROJECT}, {"quiet", true}};
    if (FindNext(request)) return;
  }
  ShowMessage(Translate("Function definition not found."), "Message");
}

}  // namespace kestrel
