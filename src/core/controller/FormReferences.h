// Properties that name a form by its id (the start form, a form to go to).
// A form's rename renames it there too, whichever view renamed it.
#pragma once
#include <string>

namespace kestrel {

bool NamesAForm(const std::string& property);

}  // namespace kestrel
