#include "platform/core/Component.h"

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/core/Scheduler.h"
#include "platform/core/World.h"

namespace vt {
namespace {
int gContactListeners = 0;
int gStayListeners = 0;
}  // namespace

Component::~Component() {
  if (listens_ & 1) --gContactListeners;
  if (listens_ & 2) --gStayListeners;
}

int Component::contactListeners() { return gContactListeners; }
int Component::stayListeners() { return gStayListeners; }

void Component::countListener() {
  const TypeInfo& t = type();
  if (t.contacts && !(listens_ & 1)) listens_ |= 1, ++gContactListeners;
  if ((t.staysCollision || t.staysTrigger) && !(listens_ & 2)) listens_ |= 2, ++gStayListeners;
}

void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  World::get().enabledChanged(*this);
}

bool Component::removalPending() const { return removing_ || (entity_ && entity_->removalPending()); }

bool Component::isActiveAndEnabled() const { return enabled_ && entity_ && entity_->activeInHierarchy(); }

void Component::Invoke(std::string_view method, float delay) {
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
