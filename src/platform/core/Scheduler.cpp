/*
 * Queues method calls, entity removals and coroutines against the game clock, and works through
 * them in run(). Owners are kept as handles and looked up at the moment of use, so work whose
 * owner is gone is dropped. During a pass, entries are only marked dead or emptied, and erased
 * after their loop, which keeps the indices steady while callbacks add more work.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace vt {

void WaitSeconds::await_suspend(Sequence::CoHandle h) const {
  h.promise().wait = Sequence::Wait::Seconds;
  h.promise().wakeTime = Time::time() + seconds;
}

void Scheduler::invoke(Component& owner, std::string_view method, float delay, float period) {
  if (!owner.type().method(method)) {
    Log::error("Scheduled call of unknown method " + owner.type().name + "." + std::string(method));
    return;
  }
  // A negative delay counts as 0. The running order_ number settles ties, so calls with equal due
  // times run in the order they were made.
  calls_.push_back(Call{owner.handle(), std::string(method), Time::time() + std::max(0.0f, delay),
                        period, order_++});
}

// Only marks the calls, since a scheduled method may cancel while run() still holds indices into
// calls_.
void Scheduler::cancel(Handle owner) {
  for (auto& c : calls_)
    if (c.owner == owner) c.dead = true;
}

// An empty method name matches any live call of the owner.
bool Scheduler::isInvoking(Handle owner, std::string_view method) const {
  for (auto& c : calls_)
    if (!c.dead && c.owner == owner && (method.empty() || c.method == method)) return true;
  return false;
}

void Scheduler::removeLater(Entity& e, float delay) {
  removals_.push_back(Removal{e.handle(), Time::time() + std::max(0.0f, delay)});
}

void Scheduler::start(Component& owner, Sequence seq) {
  Seq s{owner.handle(), seq.release(), Time::frameCount()};
  if (!s.co) return;
  // The first step runs at once, up to the first suspension; a sequence that finishes there is not
  // stored.
  if (!step(s)) seqs_.push_back(s);
}

void Scheduler::stopSequences(Handle owner) {
  for (auto& s : seqs_)
    if (s.owner == owner && s.co) {
      s.co.destroy();
      s.co = {};
    }
}

bool Scheduler::step(Seq& s) {
  auto& p = s.co.promise();
  p.wait = Sequence::Wait::None;
  s.co.resume();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      Log::error(std::string("Timed sequence failed: ") + e.what());
    } catch (...) {
      Log::error("Timed sequence failed");
    }
  }
  // final_suspend() always suspends, so a finished or failed coroutine still holds its frame until
  // it is destroyed here.
  if (s.co.done()) {
    s.co.destroy();
    s.co = {};
    return true;
  }
  s.frame = Time::frameCount();
  return false;
}

void Scheduler::run() {
  const double now = Time::time();
  // Scheduled calls that existed when the pass began, in due order.
  const size_t n = calls_.size();
  std::vector<size_t> due;
  for (size_t i = 0; i < n; ++i)
    if (!calls_[i].dead && calls_[i].due <= now + 1e-9) due.push_back(i);
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due : calls_[a].order < calls_[b].order;
  });
  for (size_t i : due) {
    // A call made earlier in this pass may have cancelled this one.
    if (calls_[i].dead) continue;
    auto* owner = static_cast<Component*>(ObjectTable::lookup(calls_[i].owner));
    if (!owner || owner->removalPending()) { calls_[i].dead = true; continue; }
    // The name is copied and the entry updated before the call, because the method may invoke()
    // again and reallocate calls_.
    std::string method = calls_[i].method;
    // A repeat counts from its due time, not from now: due 1.0 with period 0.5, run at 1.2, is
    // next due at 1.5.
    if (calls_[i].period < 0) calls_[i].dead = true;
    else calls_[i].due += std::max(calls_[i].period, 1e-4);
    owner->type().call(*owner, method);
  }
  std::erase_if(calls_, [](const Call& c) { return c.dead || !ObjectTable::lookup(c.owner); });

  // Delayed removals.
  const size_t nr = removals_.size();
  for (size_t i = 0; i < nr && i < removals_.size(); ++i) {
    if (removals_[i].due <= now + 1e-9) {
      if (auto* e = static_cast<Entity*>(ObjectTable::lookup(removals_[i].entity))) World::get().destroy(e);
      removals_[i].entity = Handle{};
    }
  }
  std::erase_if(removals_, [](const Removal& r) { return !r.entity; });

  // Sequences that existed when the pass began and whose wait is over.
  const size_t ns = seqs_.size();
  const uint64_t frame = Time::frameCount();
  for (size_t i = 0; i < ns; ++i) {
    // Worked on as a copy, since the resumed code may start sequences and reallocate seqs_; the
    // result is stored back after the step.
    Seq s = seqs_[i];
    if (!s.co) continue;
    auto* owner = static_cast<Component*>(ObjectTable::lookup(s.owner));
    if (!owner || owner->removalPending()) {
      s.co.destroy();
      seqs_[i].co = {};
      continue;
    }
    if (s.frame == frame) continue;  // suspended during this frame already
    auto& p = s.co.promise();
    bool ready = false;
    switch (p.wait) {
      case Sequence::Wait::None:
      case Sequence::Wait::Frame: ready = true; break;
      case Sequence::Wait::Seconds: ready = now + 1e-9 >= p.wakeTime; break;
      case Sequence::Wait::Until: ready = p.until && p.until(); break;
    }
    if (!ready) continue;
    bool finished = step(s);
    seqs_[i] = s;
    if (finished) seqs_[i].co = {};
  }
  std::erase_if(seqs_, [](const Seq& s) { return !s.co; });
}

void Scheduler::clear() {
  for (auto& s : seqs_)
    if (s.co) s.co.destroy();
  seqs_.clear();
  calls_.clear();
  removals_.clear();
}

}  // namespace vt
