/*
 * Gives each new object a table slot and stamps it with a fresh generation, so a handle kept past
 * its object misses even after the slot is reused.
 */
#include "platform/core/Object.h"

#include <atomic>

namespace vt {

uint32_t ObjectTable::nextGeneration() {
  static std::atomic<uint32_t> last{0};
  uint32_t n = last.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n == 0) n = last.fetch_add(1, std::memory_order_relaxed) + 1;  // 0 stays the null handle's
  return n;
}

Handle ObjectTable::allocate(Object* obj) {
  ObjectTable* t = find();
  if (!t) return Handle{};
  uint32_t idx;
  if (!t->freeList_.empty()) {
    // The slot freed last is reused first; index 0 never gets here because release refuses it.
    idx = t->freeList_.back();
    t->freeList_.pop_back();
  } else {
    idx = static_cast<uint32_t>(t->slots_.size());
    t->slots_.push_back(Slot{});
  }
  Slot& s = t->slots_[idx];
  s.obj = obj;
  s.gen = nextGeneration();
  ++t->live_;
  return Handle{idx, s.gen};
}

void ObjectTable::release(Handle h) {
  ObjectTable* t = find();
  if (!t || h.index == 0 || h.gen == 0 || h.index >= t->slots_.size()) return;
  Slot& s = t->slots_[h.index];
  // A repeated release stops here, since the first one zeroed gen, so a slot enters the free list
  // once per allocation.
  if (s.gen != h.gen) return;
  s.obj = nullptr;
  s.gen = 0;
  t->freeList_.push_back(h.index);
  --t->live_;
}

Object* ObjectTable::lookup(Handle h) {
  ObjectTable* t = find();
  if (!t || h.index == 0 || h.gen == 0 || h.index >= t->slots_.size()) return nullptr;
  const Slot& s = t->slots_[h.index];
  return s.gen == h.gen ? s.obj : nullptr;
}

size_t ObjectTable::live() { return find() ? find()->live_ : 0; }

}  // namespace vt
