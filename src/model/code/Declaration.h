// Declarations found in code by the scanners (CodeScan.h): functions with
// the text shown for them, and variables, marked when declared as arrays.
// They are never put into a project tree and never saved.
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace kestrel {

class FunctionDeclaration;
class VariableDeclaration;

class Declaration {
 public:
  explicit Declaration(std::string id) : id_(std::move(id)) {}
  virtual ~Declaration() = default;

  // The declared name.
  const std::string& id() const { return id_; }
  // "Declaration", "FunctionDeclaration" or "VariableDeclaration".
  virtual const char* type() const { return "Declaration"; }

  // This declaration as a function or variable, or null.
  const FunctionDeclaration* AsFunction() const;
  const VariableDeclaration* AsVariable() const;

 private:
  std::string id_;
};

class FunctionDeclaration : public Declaration {
 public:
  explicit FunctionDeclaration(std::string id, std::optional<std::string> signature = std::nullopt)
      : Declaration(std::move(id)), signature_(std::move(signature)) {}
  const char* type() const override { return "FunctionDeclaration"; }
  // The text shown for the function; nothing unless a scanner set it.
  const std::optional<std::string>& signature() const { return signature_; }

 private:
  std::optional<std::string> signature_;
};

class VariableDeclaration : public Declaration {
 public:
  explicit VariableDeclaration(std::string id, bool isArray = false)
      : Declaration(std::move(id)), is_array_(isArray) {}
  const char* type() const override { return "VariableDeclaration"; }
  bool is_array() const { return is_array_; }

 private:
  bool is_array_;
};

using DeclarationPtr = std::shared_ptr<Declaration>;

inline const FunctionDeclaration* Declaration::AsFunction() const {
  return dynamic_cast<const FunctionDeclaration*>(this);
}
inline const VariableDeclaration* Declaration::AsVariable() const {
  return dynamic_cast<const VariableDeclaration*>(this);
}

}  // namespace kestrel
