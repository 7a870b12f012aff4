#include "platform/core/Object.h"

namespace vt {

Handle ObjectTable::allocate(Object* obj) {
  ObjectTable* t = find();
  if (!t) return Handle{};
  uint32_t idx;
  if (!t->freeList_.empty()) {
    idx = t->freeList_.back();
    t->freeList_.pop_back();
  } else {
    idx = static_cast<uint32_t>(t->slots_.size());
    t->slots_.push_back(Slot{});
  }
  t->slots_[idx].obj = obj;
  ++t->live_;
  return Handle{idx, t->slots_[idx].gen};
}

void ObjectTable::release(Handle h) {
  ObjectTable* t = find();
  if (!t || h.index == 0 || h.index >= t->slots_.size()) return;
  Slot& s = t->slots_[h.index];
  if (s.gen != h.gen) return;
  s.obj = nullptr;
  if (++s.gen == 0) s.gen = 1;
  t->freeList_.push_back(h.index);
  --t->live_;
}

Object* ObjectTable::lookup(Handle h) {
  ObjectTable* t = find();
  if (!t || h.index == 0 || h.index >= t->slots_.size()) return nullptr;
  const Slot& s = t->slots_[h.index];
  return s.gen == h.gen ? s.obj : nullptr;
}

size_t ObjectTable::live() { return find() ? find()->live_ : 0; }

}  // namespace vt
