#pragma once
// Generational handles for everything that can die (entities, components).
// A handle is an index plus a generation; looking up a handle whose object has
// been freed yields null, so a reference to a removed entity reads as empty.
// Generations are given out by one counter for the whole process, not per
// slot: tests and tools make one runtime after another, and a handle kept past
// its runtime (a game's static reference) must not match whatever a later
// runtime puts in the same slot.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Service.h"

namespace vt {

struct Handle {
  uint32_t index = 0;
  uint32_t gen = 0;
  constexpr bool operator==(const Handle&) const = default;
  constexpr explicit operator bool() const { return gen != 0; }
};

class Object;

// The table from handle to object, owned by the runtime. Single-threaded, like
// the game. An object made outside a runtime gets the null handle.
class ObjectTable : public Service<ObjectTable> {
 public:
  static Handle allocate(Object* obj);
  static void release(Handle h);
  static Object* lookup(Handle h);
  static size_t live();

 private:
  struct Slot {
    Object* obj = nullptr;
    uint32_t gen = 0;  // of the object in it; 0 while free
  };
  static uint32_t nextGeneration();
  std::vector<Slot> slots_{Slot{}};  // slot 0 is never used: index 0 means null
  std::vector<uint32_t> freeList_;
  size_t live_ = 0;
};

// Base of entities and components. Copying an object gives the copy its own handle.
class Object {
 public:
  Object() : handle_(ObjectTable::allocate(this)) {}
  Object(const Object&) : handle_(ObjectTable::allocate(this)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { ObjectTable::release(handle_); }
  Handle handle() const { return handle_; }

 private:
  Handle handle_;
};

// A checked reference to an object of type T (an Entity or a Component).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* obj) : h_(obj ? obj->handle() : Handle{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : h_(o.handle()) {}

  T* get() const { return static_cast<T*>(ObjectTable::lookup(h_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return h_ == o.h_; }
  bool operator==(const T* o) const { return get() == o; }
  Handle handle() const { return h_; }
  Handle& handleRef() { return h_; }

 private:
  Handle h_;
};

}  // namespace vt
