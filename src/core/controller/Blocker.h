// The flag a view sets while its own change travels through the controller,
// so that its handlers ignore the echo. A plain flag, not a lock: leaving any
// scope clears it, an inner one included.
#pragma once
#include <string>

namespace kestrel {

class Blocker {
 public:
  class Scope {
   public:
    explicit Scope(Blocker& b) : b_(&b) { b_->flag_ = true; }
    ~Scope() {
      if (b_) b_->flag_ = false;
    }
    Scope(Scope&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Scope& operator=(Scope&&) = delete;

   private:
    Blocker* b_;
  };

  // Sets the flag until the answer goes out of scope (also by an exception).
  [[nodiscard]] Scope Guard() { return Scope(*this); }
  explicit operator bool() const { return flag_; }
  bool blocking() const { return flag_; }
  std::string ToString() const { return flag_ ? "Blocking: True" : "Blocking: False"; }

 private:
  bool flag_ = false;
};

}  // namespace kestrel
