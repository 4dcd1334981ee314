// The program's exception classes.
#pragma once
#include <stdexcept>
#include <string>

namespace kestrel {

// what() is the description; Text() is the form shown to the user.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& description) : std::runtime_error(description), description_(description) {}
  const std::string& description() const { return description_; }
  virtual const char* ClassName() const { return "Error"; }
  // "ClassName: description".
  virtual std::string Text() const { return std::string(ClassName()) + ": " + description_; }

 private:
  std::string description_;
};

// A project failure; `project` is the object's debug text or a file name.
// A save without a file name raises it with "No file name" (answered by Save As).
class ProjectError : public Error {
 public:
  explicit ProjectError(const std::string& description) : Error(description) {}
  ProjectError(std::string project, const std::string& description)
      : Error(description), project_(std::move(project)) {}
  const std::string& project() const { return project_; }
  const char* ClassName() const override { return "ProjectError"; }
  // "description - project".
  std::string Text() const override { return project_.empty() ? description() : description() + " - " + project_; }

 private:
  std::string project_;
};

// A project or toolbox file that cannot be read as the format says.
class ProjectFormatError : public ProjectError {
 public:
  using ProjectError::ProjectError;
  const char* ClassName() const override { return "ProjectFormatError"; }
  static ProjectFormatError ForFile(const std::string& fileName) {
    return ProjectFormatError(fileName, "The project is not formatted correctly");
  }
};

class OpenSampleDialogError : public Error {
 public:
  using Error::Error;
  const char* ClassName() const override { return "OpenSampleDialogError"; }
};

}  // namespace kestrel
