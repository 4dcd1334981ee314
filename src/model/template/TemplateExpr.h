// The expression language of list, if and eval blocks: names, literals,
// operators and four built-in functions over template values. It reads only
// the variable table; nothing is ever run.
#pragma once
#include <stdexcept>
#include <string_view>

#include "model/template/JFormat.h"

namespace kestrel::tmpl {

// An expression that cannot be read or computed; what() says why.
class ExprError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TemplateValue Evaluate(std::string_view expression, const TemplateVars& vars);

// False are False, null, zero, the empty text, list and map.
bool Truthy(const TemplateValue& v);

}  // namespace kestrel::tmpl
