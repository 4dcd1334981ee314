// Which properties of an object are its events, for the lists that offer them.
#pragma once
#include <string_view>

namespace kestrel {

class TarnObject;

// An event property (a "js" shadow) other than the object's code (`script`)
// and the code's cached translation, which share that type.
bool IsEvent(const TarnObject& object, std::string_view property);

}  // namespace kestrel
