// The host of the browser tests' drivers: a message box is printed to
// standard error and counted, so the test sees it.
#pragma once

#include <iostream>
#include <string>

#include "model/host/Host.h"

namespace kestrel {

class PrintingHost : public IHost {
 public:
  int MessageBox(const std::string& text, const std::string& caption, int) override {
    std::cerr << "message box [" << caption << "]: " << text << "\n";
    ++count;
    return ANSWER_OK;
  }
  int count = 0;
};

}  // namespace kestrel
