// The program's exception classes.
#pragma once
#include <stdexcept>
#include <string>

namespace kestrel {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A save without a file name (answered by Save As), and other project failures.
class ProjectError : public Error {
 public:
  using Error::Error;
};

// A project or toolbox file that cannot be read as the format says.
class ProjectFormatError : public Error {
 public:
  using Error::Error;
};

class OpenSampleDialogError : public Error {
 public:
  using Error::Error;
};

}  // namespace kestrel
