/*
 * Implements the entity tree: parent links, shown state pushed down to descendants, and world
 * transforms worked out on demand by walking up the parents. Transforms are stored as local values
 * alone, so moving a parent moves its subtree with nothing to update. The shown state is cached
 * instead, so SetActive and SetParent must refresh it below the entity they change.
 */
#include "platform/core/Entity.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace vt {

// Components go first, while the entity's other members still exist for their destructors.
Entity::~Entity() { components_.clear(); }

void Entity::SetActive(bool on) {
  if (on == active_) return;
  active_ = on;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Entity::refreshActive(bool parentActive) {
  bool now = parentActive && active_;
  bool changed = now != activeInHierarchy_;
  activeInHierarchy_ = now;
  if (changed && live_) World::get().activeChanged(*this, now);
  // An index survives a notification that appends to children_; an iterator might not.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(now);
}

bool Entity::isAncestorOf(const Entity* e) const {
  for (const Entity* p = e ? e->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

void Entity::SetParent(Entity* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // A cycle would make every walk up the parents endless. A null parent passes this test and makes
  // the entity a root.
  if (newParent == this || isAncestorOf(newParent)) {
    Log::error("Cannot make " + path() + " a child of its own descendant " + newParent->path());
    return;
  }
  // Read before the links change, since all three are computed through the old parent.
  Vec3 wp = position(), we = eulerAngles(), ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    setPosition(wp);
    setEulerAngles(we);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    // A world scale of 6 under a parent scale of 2 becomes a local 3; under a zero parent scale
    // the world value is kept as it is.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
  World::get().parentChanged(*this);
}

Entity* Entity::Find(std::string_view path) const {
  const Entity* cur = this;
  // "Arm/Hand" takes the child Arm, then its child Hand. An empty path gives this entity, and ".."
  // above the root gives null. Hidden children are found, those being removed are not.
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") { cur = cur->parent_; continue; }
    const Entity* next = nullptr;
    for (Entity* c : cur->children_)
      if (c->name == part && !c->removing_) { next = c; break; }
    cur = next;
  }
  return const_cast<Entity*>(cur);
}

Entity* Entity::root() {
  Entity* e = this;
  while (e->parent_) e = e->parent_;
  return e;
}

std::string Entity::path() const {
  std::string p = "/" + name;
  for (const Entity* e = parent_; e; e = e->parent_) p = "/" + e->name + p;
  return p;
}

Affine Entity::localMatrix() const {
  return Affine::TRS(localPos_.xy(), localEuler_.z, {localScale_.x, localScale_.y});
}

Affine Entity::worldMatrix() const {
  Affine m = localMatrix();
  // Each parent multiplies from the left, so the entity's own transform applies first and the
  // root's last.
  for (const Entity* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
  return m;
}

// The translation of worldMatrix() without its rotation part: each parent's
// matrix applied to the point in the order worldMatrix() multiplies them, so
// the result is the same to the last bit.
Vec3 Entity::positionUnderParent() const {
  Vec2 p = localPos_.xy();
  float z = localPos_.z;
  for (const Entity* a = parent_; a; a = a->parent_) {
    p = a->localMatrix().apply(p);
    z += a->localPos_.z;
  }
  return {p.x, p.y, z};
}

void Entity::setPosition(Vec3 p) {
  if (!parent_) { localPos_ = p; return; }
  // Undoes positionUnderParent(): x and y go through the parent's inverse matrix, while z is a
  // plain sum up the tree and is only subtracted.
  Vec2 l = parent_->worldMatrix().inverse().apply(p.xy());
  localPos_ = {l.x, l.y, p.z - parent_->position().z};
}

void Entity::setEulerAngles(Vec3 e) {
  localEuler_ = parent_ ? e - parent_->eulerAngles() : e;
}

Vec3 Entity::lossyScale() const {
  Vec3 s = localScale_;
  for (const Entity* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

void Entity::Translate(Vec3 d, bool self) {
  Vec3 p = position();
  if (self) {
    // Turns the offset by the world rotation, without scale: at 90 degrees (1, 0) moves the entity
    // by (0, 1).
    float r = worldRotation() * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    p = p + Vec3{c * d.x - s * d.y, s * d.x + c * d.y, d.z};
  } else {
    p = p + d;
  }
  setPosition(p);
}

Vec2 Entity::up() const {
  float r = worldRotation() * kDeg2Rad;
  return {-std::sin(r), std::cos(r)};
}

Vec2 Entity::right() const {
  float r = worldRotation() * kDeg2Rad;
  return {std::cos(r), std::sin(r)};
}

Component* Entity::addComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner is set before World hears of the component.
  raw->entity_ = this;
  components_.push_back(std::move(c));
  if (live_) World::get().componentAdded(*raw);
  return raw;
}

}  // namespace vt
