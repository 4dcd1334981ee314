// Declarations found in code by the scanners (CodeScan.h): functions with
// the text shown for them, and variables, marked when declared as arrays.
// They are objects like any project object (the id is the declared name,
// Id()), but never put into a project tree and never saved. Their classes
// "Declaration", "FunctionDeclaration" and "VariableDeclaration" stand in
// no palette, so the toolbox never offers them.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "model/object/TarnObject.h"

namespace kestrel {

class FunctionDeclaration;
class VariableDeclaration;

class Declaration : public TarnObject {
 public:
  static std::shared_ptr<Declaration> Make(const std::string& id);
  static const PaletteClassPtr& ClassOfDeclaration();

  // This declaration as a function or variable, or null.
  const FunctionDeclaration* AsFunction() const;
  const VariableDeclaration* AsVariable() const;

 protected:
  Declaration(PaletteClassPtr cls, const std::string& id);
};

class FunctionDeclaration : public Declaration {
 public:
  static std::shared_ptr<FunctionDeclaration> Make(const std::string& id,
                                                   std::optional<std::string> signature = std::nullopt);
  static const PaletteClassPtr& ClassOfFunctionDeclaration();

  // `signature`: the text shown for the function; nothing unless set.
  std::optional<std::string> signature() const;

 private:
  using Declaration::Declaration;
};

class VariableDeclaration : public Declaration {
 public:
  static std::shared_ptr<VariableDeclaration> Make(const std::string& id, bool isArray = false);
  static const PaletteClassPtr& ClassOfVariableDeclaration();

  // `is_array`: true for a variable declared as an array.
  bool is_array() const;

 private:
  using Declaration::Declaration;
};

using DeclarationPtr = std::shared_ptr<Declaration>;

}  // namespace kestrel
