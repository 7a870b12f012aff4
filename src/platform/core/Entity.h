#pragma once
// A scene object: name, tag, layer, shown flag, a place in the entity tree, a
// local transform (position, Euler rotation in degrees, scale) and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vt {

class Component;
class World;

class alignas(64) Entity final : public Object {
  // What physics and drawing read of every entity each frame comes first and
  // shares one cache line (entities are aligned to one).
  Entity* parent_ = nullptr;
  Vec3 localPos_{};
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
  bool active_ = true;
  bool activeInHierarchy_ = true;
  bool live_ = false;
  bool removing_ = false;

 public:
  std::string name = "Entity";
  std::string tag = "Untagged";
  int layer = 0;

  explicit Entity(std::string n = "Entity") : name(std::move(n)) {}
  Entity(const Entity&) = delete;
  ~Entity() override;

  // Shown state. activeSelf is this entity's own flag; activeInHierarchy also
  // needs every ancestor shown. Showing or hiding notifies the components.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  // Tree.
  Entity* parent() const { return parent_; }
  // Re-parent; with keepWorld the world placement is unchanged.
  void SetParent(Entity* newParent, bool keepWorld = true);
  size_t childCount() const { return children_.size(); }
  Entity* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<Entity*>& children() const { return children_; }
  // A descendant by a path of child names, "Arm/Hand".
  Entity* Find(std::string_view path) const;
  Entity* root();
  // Full path from the tree's root, "/Canvas/HomePanel" (for messages).
  std::string path() const;
  bool isAncestorOf(const Entity* e) const;

  // Local transform.
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p) { localPos_ = p; }
  Vec3 localEulerAngles() const { return localEuler_; }
  void setLocalEulerAngles(Vec3 e) { localEuler_ = e; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }

  // World transform, derived from the tree.
  Affine localMatrix() const;
  Affine worldMatrix() const;
  // A root's position is its local one (inline: physics and drawing read it for every body).
  Vec3 position() const { return parent_ ? positionUnderParent() : localPos_; }
  void setPosition(Vec3 p);
  Vec3 eulerAngles() const {  // z is the world rotation about the screen axis
    Vec3 e = localEuler_;
    for (const Entity* p = parent_; p; p = p->parent_) e += p->localEuler_;
    return e;
  }
  void setEulerAngles(Vec3 e);
  float worldRotation() const { return eulerAngles().z; }
  Vec3 lossyScale() const;
  // Rotates by Euler angles in the entity's own space.
  void Rotate(Vec3 euler) { localEuler_ += euler; }
  // Moves along the entity's own axes (self) or the world axes.
  void Translate(Vec3 d, bool self = true);
  Vec2 up() const;     // world direction of the local +y axis
  Vec2 right() const;  // world direction of the local +x axis
  Vec2 TransformPoint(Vec2 local) const { return worldMatrix().apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return worldMatrix().inverse().apply(world); }

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeHidden = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeHidden = false) const;
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  Component* addComponent(std::unique_ptr<Component> c);

  // Lifecycle state.
  bool isTemplate() const { return template_; }
  bool isLive() const { return live_; }
  bool removalPending() const { return removing_; }
  bool keepOnLoad() const { return keep_; }

 private:
  Vec3 positionUnderParent() const;
  friend class World;
  friend class SceneLoader;
  friend class SceneLoaderImpl;
  void refreshActive(bool parentActive);

  bool template_ = false;
  bool freeing_ = false;  // collected by the removal running now
  bool keep_ = false;
  std::vector<Entity*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

using EntityRef = Ref<Entity>;

}  // namespace vt

#include "platform/core/Component.h"

namespace vt {

template <class T>
T* Entity::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* Entity::GetComponentInChildren(bool includeHidden) const {
  if (!includeHidden && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Entity* c : children_)
    if (T* t = c->GetComponentInChildren<T>(includeHidden)) return t;
  return nullptr;
}

template <class T>
void Entity::GetComponentsInChildren(std::vector<T*>& out, bool includeHidden) const {
  if (!includeHidden && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (Entity* c : children_) c->GetComponentsInChildren<T>(out, includeHidden);
}

template <class T, class... Args>
T* Entity::AddComponent(Args&&... args) {
  return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace vt
