/*
 * Passes a component's requests on to World and Scheduler, and keeps World's two listener counts
 * in step with the components alive. The bits in listens_ record which counts include this
 * component.
 */
#include "platform/core/Component.h"

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/core/Scheduler.h"
#include "platform/core/World.h"

namespace vt {

Component::~Component() {
  // Relies on the stored bits because type() belongs to the derived class, already destroyed here.
  // A World that has gone needs no adjustment.
  World* w = listens_ ? Service<World>::find() : nullptr;
  if (!w) return;
  if (listens_ & 1) --w->contactListeners;
  if (listens_ & 2) --w->stayListeners;
}

int Component::contactListeners() {
  World* w = Service<World>::find();
  return w ? w->contactListeners : 0;
}
int Component::stayListeners() {
  World* w = Service<World>::find();
  return w ? w->stayListeners : 0;
}

void Component::countListener() {
  const TypeInfo& t = type();
  World& w = World::get();
  // The bit check makes repeated calls count once, matching the single decrement in the
  // destructor.
  if (t.contacts && !(listens_ & 1)) listens_ |= 1, ++w.contactListeners;
  if ((t.staysCollision || t.staysTrigger) && !(listens_ & 2)) listens_ |= 2, ++w.stayListeners;
}

void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  // Set before World is told, so isActiveAndEnabled() already reflects the new value there.
  enabled_ = on;
  World::get().enabledChanged(*this);
}

bool Component::removalPending() const { return removing_ || (entity_ && entity_->removalPending()); }

bool Component::isActiveAndEnabled() const { return enabled_ && entity_ && entity_->activeInHierarchy(); }

void Component::Invoke(std::string_view method, float delay) {
  // The -1 stands where InvokeRepeating() passes its period, and marks a single call.
  if (!removalPending()) Scheduler::get().invoke(*this, method, delay, -1);
}

void Component::InvokeRepeating(std::string_view method, float firstDelay, float period) {
  if (!removalPending()) Scheduler::get().invoke(*this, method, firstDelay, period);
}

void Component::CancelInvoke() { Scheduler::get().cancel(handle()); }

bool Component::IsInvoking(std::string_view method) const { return Scheduler::get().isInvoking(handle(), method); }

void Component::StartSequence(Sequence seq) {
  if (!removalPending()) Scheduler::get().start(*this, std::move(seq));
}

}  // namespace vt
