#include "platform/core/Object.h"

#include <vector>

namespace vt {
namespace {
struct Slot {
  Object* obj = nullptr;
  uint32_t gen = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used: index 0 means null
  std::vector<uint32_t> freeList;
  size_t live = 0;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

Handle ObjectTable::allocate(Object* obj) {
  Table& t = table();
  uint32_t idx;
  if (!t.freeList.empty()) {
    idx = t.freeList.back();
    t.freeList.pop_back();
  } else {
    idx = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[idx].obj = obj;
  ++t.live;
  return Handle{idx, t.slots[idx].gen};
}

void ObjectTable::release(Handle h) {
  Table& t = table();
  if (h.index == 0 || h.index >= t.slots.size()) return;
  Slot& s = t.slots[h.index];
  if (s.gen != h.gen) return;
  s.obj = nullptr;
  if (++s.gen == 0) s.gen = 1;
  t.freeList.push_back(h.index);
  --t.live;
}

Object* ObjectTable::lookup(Handle h) {
  Table& t = table();
  if (h.index == 0 || h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.gen == h.gen ? s.obj : nullptr;
}

size_t ObjectTable::live() { return table().live; }

}  // namespace vt
