#pragma once
// Timed sequences: a component method written as a C++20 coroutine that waits
// between its steps. Waits follow the game clock (time scale 0 holds them).
//
//   Sequence Blink() { Show(); co_await WaitSeconds{0.5f}; Hide(); }
//   StartSequence(Blink());
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace vt {

class Sequence {
 public:
  enum class Wait { None, Seconds, Until, Frame };
  struct promise_type {
    Wait wait = Wait::None;
    double wakeTime = 0;
    std::function<bool()> until;
    std::exception_ptr error;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using CoHandle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(CoHandle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  ~Sequence() { reset(); }
  CoHandle release() { return std::exchange(h_, {}); }

 private:
  void reset() { if (h_) h_.destroy(); h_ = {}; }
  CoHandle h_;
};

// Waits the given seconds of game time.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::CoHandle h) const;
  void await_resume() const noexcept {}
};

// Waits, across frames, until the condition holds. Checked every frame, paused or not.
// GCC 12 may destroy temporaries of a co_await expression twice, so a lambda
// that captures an owning value (a shared_ptr, a string) must not be written
// inside the co_await itself; name the awaiter first:
//   WaitUntil done{[req] { return req->isDone(); }};
//   co_await done;
// The awaiter holds only a pointer (trivially destructible) for the same reason.
struct WaitUntil {
  // The condition is moved straight to the heap: no temporary of the awaiter's
  // making ever holds its captures.
  template <class F>
  explicit WaitUntil(F&& condition) : cond_(new std::function<bool()>(std::forward<F>(condition))) {}
  bool await_ready() {
    if (!(*cond_)()) return false;
    delete cond_;
    cond_ = nullptr;
    return true;
  }
  void await_suspend(Sequence::CoHandle h) {
    h.promise().wait = Sequence::Wait::Until;
    h.promise().until = std::move(*cond_);
    delete cond_;
    cond_ = nullptr;
  }
  void await_resume() const noexcept {}
  std::function<bool()>* cond_;
};

// Waits for the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::CoHandle h) const noexcept { h.promise().wait = Sequence::Wait::Frame; }
  void await_resume() const noexcept {}
};

}  // namespace vt
