#pragma once
// The live scene: owns every entity (live ones and templates), runs the
// lifecycle passes and applies removals at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Service.h"

namespace vt {

// The runtime owns the world in use; World::get() is that one.
class World : public Service<World> {
 public:
  World() = default;
  static World& get() { return current(); }

  // A new live entity (its components are added with AddComponent).
  Entity* createEntity(std::string name, Entity* parent = nullptr);
  // A new template entity: never ticks, can be copied with instantiate.
  Entity* createTemplate(std::string name, Entity* parent = nullptr);

  // Spawns a deep copy of source (a template or a live entity). References held
  // by the copy's components that point inside source's tree are remapped to
  // the copy. The copy keeps source's local placement under parent (or, with
  // no parent, source's world placement).
  Entity* instantiate(const Entity& source, Entity* parent = nullptr);
  Entity* instantiate(const Entity& source, Vec3 worldPosition, Entity* parent = nullptr);
  // Copies a tree without making it live (templates built from templates).
  Entity* cloneTree(const Entity& source, Entity* parent, bool asTemplate);

  // Removal at the end of the frame, with the whole subtree; delay in game seconds.
  void destroy(Entity* e, float delay = 0);
  void destroy(Component* c);
  // Keeps e's tree alive across scene loads.
  void keepOnLoad(Entity* e);

  // The first shown live entity with this name.
  Entity* find(std::string_view name) const;
  std::vector<Entity*> roots() const;
  size_t entityCount() const { return liveCount_; }

  // Every entity (live, template or pending removal) in creation order.
  template <class F>
  void forEachEntity(F&& f) const {
    for (auto& e : entities_) f(*e);
  }

  // Makes a tree built by the loader live: Awake for every component, in tree order.
  void activate(Entity* root);

  // Frame passes.
  void runStarts();
  void runUpdates();
  // Called by Entity::SetParent: keeps the removal rule for moved entities.
  void parentChanged(Entity& e);
  void flushRemovals();
  // Removes everything not kept on load, templates included. With all, also the kept.
  void unload(bool all);

  // For engine systems: call f for each live component while a pass is not running.
  template <class F>
  void forEachComponent(F&& f) const {
    for (auto& e : entities_)
      if (e->live_)
        for (auto& c : e->components_) f(*c);
  }

  // Engine internals used by Entity and Component.
  void componentAdded(Component& c);
  void activeChanged(Entity& e, bool nowActive);
  void enabledChanged(Component& c);
  // Live components that override a contact handler (1) or a stay handler (2);
  // kept by Component so physics builds contact events only when one listens.
  int contactListeners = 0;
  int stayListeners = 0;

 private:
  friend class SceneLoader;
  friend class SceneLoaderImpl;
  Entity* newEntity(std::string name, Entity* parent, bool asTemplate);
  void markRemoval(Entity* e);
  void doomUnder(Entity* e);
  void awakeTree(Entity* e);
  void setEnabledNotified(Component& c, bool on);

  std::vector<std::unique_ptr<Entity>> entities_;
  std::vector<Component*> ticking_;      // live components that override Update, in creation order
  std::vector<Handle> pendingStart_;     // awoken, not started yet
  std::vector<Handle> waitingStart_;     // of those, the ones hidden at the last pass
  bool activityChanged_ = false;         // something was shown or enabled since that pass
  std::vector<Entity*> removals_;        // roots of subtrees to remove this frame
  std::vector<Component*> componentRemovals_;
  size_t liveCount_ = 0;
  bool flushing_ = false;
  bool strays_ = false;  // entities marked outside destroy: the next flush looks for them
};

// Shorthands for game code.
inline Entity* Instantiate(const Entity* source, Entity* parent = nullptr) {
  return source ? World::get().instantiate(*source, parent) : nullptr;
}
inline void Destroy(Entity* e, float delay = 0) { if (e) World::get().destroy(e, delay); }
inline void Destroy(Component* c) { if (c) World::get().destroy(c); }
inline void DontDestroyOnLoad(Entity* e) { if (e) World::get().keepOnLoad(e); }
inline Entity* FindEntity(std::string_view name) { return World::get().find(name); }

}  // namespace vt
