#pragma once
// A parameterless call bound to one method of one component, run after an ad
// has closed. It keeps a checked reference to its component: once that
// component has been removed (a scene load, say), or is marked for removal at
// the end of this frame, the call does nothing.
//
//   RewardAfter_Method(this, &Level_Maneger::levelskipad)
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

template <class Tag>
class AfterAdMethod {
 public:
  AfterAdMethod() = default;
  template <class T>
    requires std::is_base_of_v<vt::Component, T>
  AfterAdMethod(T* target, void (T::*method)())
      : target_(target), call_([method](vt::Component& c) { (static_cast<T&>(c).*method)(); }), bound_(target != nullptr) {}
  // A call not tied to a component (tools and tests).
  explicit AfterAdMethod(std::function<void()> f)
      : free_(std::move(f)), bound_(static_cast<bool>(free_)) {}

  explicit operator bool() const { return bound_; }
  void operator()() const {
    if (free_) {
      auto f = free_;
      f();
    } else if (vt::Component* c = target_.get(); c && !c->removalPending()) {
      call_(*c);
    }
  }

 private:
  vt::Ref<vt::Component> target_;
  std::function<void(vt::Component&)> call_;
  std::function<void()> free_;
  bool bound_ = false;
};
