#pragma once
// The running instance of an engine service. The runtime (platform/runtime)
// makes every service once, in its declared order, and destroys them in
// reverse. A service's constructor makes it the current instance of its type
// and its destructor withdraws it, so the static accessors the code calls
// (Time::deltaTime(), Prefs::GetInt(...)) reach the instance the running
// runtime owns. A second runtime made while one runs stacks on it and hands
// the services back when it ends (tests that need a world inside a world).
#include <cstdio>
#include <cstdlib>

namespace vt {

template <class T>
class Service {
 public:
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The current instance; there must be one (a runtime is running).
  static T& current() {
    if (!current_) [[unlikely]] {
      std::fprintf(stderr, "vantorel: %s used outside a runtime (make a vt::Runtime first)\n", __PRETTY_FUNCTION__);
      std::abort();
    }
    return *static_cast<T*>(current_);
  }
  // The current instance, or null outside a runtime.
  static T* find() { return static_cast<T*>(current_); }

 protected:
  Service() : previous_(current_) { current_ = this; }
  // The instance this one stacks on, if any.
  T* below() const { return static_cast<T*>(previous_); }
  ~Service() {
    if (current_ == this) current_ = previous_;
  }

 private:
  static inline Service* current_ = nullptr;
  Service* previous_;
};

}  // namespace vt
