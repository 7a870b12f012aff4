#include "platform/core/World.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Registry.h"
#include "platform/core/Scheduler.h"

namespace vt {

Entity* World::newEntity(std::string name, Entity* parent, bool asTemplate) {
  auto owned = std::make_unique<Entity>(std::move(name));
  Entity* e = owned.get();
  e->template_ = asTemplate;
  entities_.push_back(std::move(owned));
  if (parent) {
    e->parent_ = parent;
    parent->children_.push_back(e);
  }
  e->activeInHierarchy_ = parent ? parent->activeInHierarchy_ && e->active_ : e->active_;
  if (parent && parent->removing_) doomUnder(e);
  return e;
}

// An entity made under, or moved under, a parent that is going away goes with
// it: it is marked now and freed by the same end-of-frame removal.
void World::doomUnder(Entity* e) {
  markRemoval(e);
  strays_ = true;
}

Entity* World::createEntity(std::string name, Entity* parent) {
  Entity* e = newEntity(std::move(name), parent, false);
  e->live_ = true;
  ++liveCount_;
  return e;
}

Entity* World::createTemplate(std::string name, Entity* parent) { return newEntity(std::move(name), parent, true); }

Entity* World::cloneTree(const Entity& source, Entity* parent, bool asTemplate) {
  std::unordered_map<uint64_t, Handle> remap;
  auto key = [](Handle h) { return (uint64_t(h.index) << 32) | h.gen; };
  std::vector<Component*> cloned;
  auto copyNode = [&](auto& self, const Entity& src, Entity* into) -> Entity* {
    Entity* e = newEntity(src.name, into, asTemplate);
    e->tag = src.tag;
    e->layer = src.layer;
    e->active_ = src.active_;
    e->localPos_ = src.localPos_;
    e->localEuler_ = src.localEuler_;
    e->localScale_ = src.localScale_;
    remap[key(src.handle())] = e->handle();
    for (auto& c : src.components_) {
      auto nc = c->type().clone(*c);
      nc->entity_ = e;
      nc->awoken_ = nc->started_ = nc->enabledNotified_ = nc->removing_ = nc->destroyed_ = false;
      remap[key(c->handle())] = nc->handle();
      cloned.push_back(nc.get());
      e->components_.push_back(std::move(nc));
    }
    for (Entity* ch : src.children_)
      if (!ch->removing_) self(self, *ch, e);
    return e;
  };
  Entity* copy = copyNode(copyNode, source, parent);
  for (Component* c : cloned)
    c->type().visitRefs(*c, [&](Handle& h) {
      auto it = remap.find(key(h));
      if (it != remap.end()) h = it->second;
    });
  copy->refreshActive(parent ? parent->activeInHierarchy_ : true);
  return copy;
}

Entity* World::instantiate(const Entity& source, Entity* parent) {
  Vec3 wp = source.position(), we = source.eulerAngles(), ws = source.lossyScale();
  Entity* copy = cloneTree(source, parent, false);
  if (!parent && source.parent()) {
    copy->localPos_ = wp;
    copy->localEuler_ = we;
    copy->localScale_ = ws;
  }
  activate(copy);
  return copy;
}

Entity* World::instantiate(const Entity& source, Vec3 worldPosition, Entity* parent) {
  Entity* copy = cloneTree(source, parent, false);
  copy->setPosition(worldPosition);
  activate(copy);
  return copy;
}

void World::activate(Entity* root) { awakeTree(root); }

void World::awakeTree(Entity* e) {
  if (!e->live_) {
    e->live_ = true;
    e->template_ = false;
    ++liveCount_;
  }
  for (size_t i = 0; i < e->components_.size(); ++i)
    if (!e->components_[i]->awoken_) componentAdded(*e->components_[i]);
  for (size_t i = 0; i < e->children_.size(); ++i) awakeTree(e->children_[i]);
}

void World::componentAdded(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  c.countListener();
  if (c.entity_->removing_) {
    // Added to an entity already going away: it is created (Awake) and hears
    // OnDestroy with the entity, and gets nothing in between.
    c.removing_ = true;
    c.Awake();
    return;
  }
  if (c.type().ticks) ticking_.push_back(&c);
  pendingStart_.push_back(c.handle());
  c.Awake();
  if (!c.removing_ && c.isActiveAndEnabled()) setEnabledNotified(c, true);
}

void World::setEnabledNotified(Component& c, bool on) {
  if (c.enabledNotified_ == on) return;
  c.enabledNotified_ = on;
  if (on) c.OnEnable();
  else c.OnDisable();
}

// An entity marked for removal may still be hidden (OnDisable) but is never
// enabled again.
void World::activeChanged(Entity& e, bool nowActive) {
  activityChanged_ = true;
  for (size_t i = 0; i < e.components_.size(); ++i) {
    Component& c = *e.components_[i];
    if (c.awoken_ && !c.removing_) setEnabledNotified(c, nowActive && c.enabled_ && !e.removing_);
  }
}

void World::enabledChanged(Component& c) {
  activityChanged_ = true;
  if (c.awoken_ && !c.removing_) setEnabledNotified(c, c.isActiveAndEnabled() && !c.entity_->removing_);
}

void World::destroy(Entity* e, float delay) {
  if (!e || e->removing_) return;
  if (delay > 0) {
    Scheduler::get().removeLater(*e, delay);
    return;
  }
  markRemoval(e);
  removals_.push_back(e);
}

void World::markRemoval(Entity* e) {
  e->removing_ = true;
  for (auto& c : e->components_) {
    Scheduler::get().cancel(c->handle());
    Scheduler::get().stopSequences(c->handle());
  }
  for (Entity* ch : e->children_)
    if (!ch->removing_) markRemoval(ch);
}

void World::destroy(Component* c) {
  if (!c || c->removing_ || c->entity_->removing_) return;  // with its entity: already on the way
  c->removing_ = true;
  Scheduler::get().cancel(c->handle());
  Scheduler::get().stopSequences(c->handle());
  componentRemovals_.push_back(c);
}

void World::parentChanged(Entity& e) {
  if (e.parent_ && e.parent_->removing_) {
    if (!e.removing_) doomUnder(&e);
  } else if (e.removing_) {
    strays_ = true;  // moved out of a doomed tree: it stays doomed, now as a root of its own
  }
}

void World::keepOnLoad(Entity* e) { e->root()->keep_ = true; }

Entity* World::find(std::string_view name) const {
  for (auto& e : entities_)
    if (e->live_ && !e->removing_ && e->activeInHierarchy_ && e->name == name) return e.get();
  return nullptr;
}

std::vector<Entity*> World::roots() const {
  std::vector<Entity*> r;
  for (auto& e : entities_)
    if (e->live_ && !e->parent_ && !e->removing_) r.push_back(e.get());
  return r;
}

void World::runStarts() {
  // Components created but hidden wait until shown. While nothing was shown
  // or enabled since the last pass, none of them can start: they are passed
  // over as they are (in the same order) and only the new ones looked at.
  std::vector<Handle> waiting;
  if (activityChanged_) {
    pendingStart_.insert(pendingStart_.begin(), waitingStart_.begin(), waitingStart_.end());
    waitingStart_.clear();
  } else {
    waiting.swap(waitingStart_);
  }
  activityChanged_ = false;
  for (int round = 0; round < 32 && !pendingStart_.empty(); ++round) {
    std::vector<Handle> batch;
    batch.swap(pendingStart_);
    for (Handle h : batch) {
      auto* c = static_cast<Component*>(ObjectTable::lookup(h));
      if (!c || c->started_ || c->removing_ || c->entity_->removing_) continue;
      if (!c->isActiveAndEnabled()) {
        waiting.push_back(h);
        continue;
      }
      c->started_ = true;
      c->Start();
    }
  }
  waiting.insert(waiting.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_.clear();
  waitingStart_.swap(waiting);
}

void World::runUpdates() {
  for (size_t i = 0; i < ticking_.size(); ++i) {
    Component* c = ticking_[i];
    if (c->started_ && c->enabled_ && !c->removing_ && c->entity_->activeInHierarchy_) c->Update();
  }
}

void World::flushRemovals() {
  if (flushing_) return;
  flushing_ = true;
  for (int round = 0; round < 64 && (!removals_.empty() || !componentRemovals_.empty() || strays_); ++round) {
    std::vector<Component*> comps;
    comps.swap(componentRemovals_);
    std::vector<Entity*> roots;
    roots.swap(removals_);
    const bool strays = std::exchange(strays_, false);

    // Components removed on their own.
    for (Component* c : comps) {
      if (c->entity_->removing_) continue;  // goes with its entity below
      if (c->awoken_) {
        setEnabledNotified(*c, false);
        c->OnDestroy();
      }
    }
    // Whole subtrees, each entity once, from the topmost marked ancestor down.
    std::vector<Entity*> doomed;
    auto collect = [&](auto& self, Entity* e) -> void {
      if (e->freeing_) return;
      e->freeing_ = true;
      e->removing_ = true;
      doomed.push_back(e);
      for (Entity* ch : e->children_) self(self, ch);
    };
    auto collectFromTop = [&](Entity* e) {
      while (e->parent_ && e->parent_->removing_) e = e->parent_;
      collect(collect, e);
    };
    for (Entity* r : roots) collectFromTop(r);
    // Marked entities reached by no root: made or moved under a doomed parent,
    // or moved out of a doomed tree.
    if (strays)
      for (auto& e : entities_)
        if (e->removing_ && !e->freeing_) collectFromTop(e.get());
    // Every component hears OnDestroy before anything is freed. What those
    // reactions make or move under a doomed entity goes in this round too.
    for (size_t done = 0; done < doomed.size();) {
      const size_t end = doomed.size();
      for (size_t i = done; i < end; ++i)
        for (size_t k = 0; k < doomed[i]->components_.size(); ++k) {
          Component& c = *doomed[i]->components_[k];
          c.removing_ = true;
          if (c.awoken_ && !c.destroyed_) {
            c.destroyed_ = true;
            setEnabledNotified(c, false);
            c.OnDestroy();
          }
        }
      done = end;
      for (size_t i = 0; i < end; ++i)
        for (size_t k = 0; k < doomed[i]->children_.size(); ++k) collect(collect, doomed[i]->children_[k]);
      if (doomed.size() == end) {
        // Components added to doomed entities by those reactions.
        bool more = false;
        for (size_t i = 0; i < end && !more; ++i)
          for (auto& c : doomed[i]->components_)
            if (c->awoken_ && !c->destroyed_) more = true;
        if (more) done = 0;
      }
    }
    std::erase_if(ticking_, [](Component* c) { return c->removing_; });
    for (Component* c : comps) {
      if (c->entity_->removing_) continue;
      auto& list = c->entity_->components_;
      std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    for (Entity* e : doomed)
      if (e->parent_ && !e->parent_->freeing_) {
        std::erase(e->parent_->children_, e);
        e->parent_ = nullptr;
      }
    for (Entity* e : doomed)
      if (e->live_) --liveCount_;
    std::erase_if(entities_, [](const std::unique_ptr<Entity>& e) { return e->freeing_; });
  }
  flushing_ = false;
}

void World::unload(bool all) {
  for (auto& e : entities_)
    if (!e->parent_ && !e->removing_ && (all || !e->keep_)) {
      markRemoval(e.get());
      removals_.push_back(e.get());
    }
  flushRemovals();
  if (all) {
    Scheduler::get().clear();
    pendingStart_.clear();
    waitingStart_.clear();
    ticking_.clear();
    liveCount_ = 0;
  }
}

}  // namespace vt
