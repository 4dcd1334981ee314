// The format mini-language of template fields (fill, align, sign, width...):
// [[fill]align][sign][#][0][width][grouping][.precision][type].
#pragma once
#include <string>
#include <string_view>

#include "model/template/JFormat.h"

namespace kestrel::tmpl {

// The value written by the spec; an empty spec gives the text form. Throws
// TemplateError when the spec is malformed or does not fit the value.
std::string ApplySpec(const TemplateValue& value, std::string_view spec);

}  // namespace kestrel::tmpl
