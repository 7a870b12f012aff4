#pragma once
// Scheduled calls by method name, delayed removals and timed sequences, all on
// the game clock. Work added while a pass runs waits for the next pass.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Service.h"

namespace vt {

class Component;
class Entity;

// The runtime owns the scheduler in use; Scheduler::get() is that one.
class Scheduler : public Service<Scheduler> {
 public:
  Scheduler() = default;
  static Scheduler& get() { return current(); }

  void invoke(Component& owner, std::string_view method, float delay, float period);
  void cancel(Handle owner);
  bool isInvoking(Handle owner, std::string_view method) const;
  void removeLater(Entity& e, float delay);
  void start(Component& owner, Sequence seq);
  void stopSequences(Handle owner);

  // One pass: due calls in due order, due removals, then sequences whose wait is over.
  void run();
  void clear();

 private:
  struct Call {
    Handle owner;
    std::string method;
    double due;
    double period;  // < 0: once
    uint64_t order;
    bool dead = false;
  };
  struct Removal {
    Handle entity;
    double due;
  };
  struct Seq {
    Handle owner;
    Sequence::CoHandle co;
    uint64_t frame;  // frame in which it last suspended
  };
  bool step(Seq& s);  // resumes; true when finished
  std::vector<Call> calls_;
  std::vector<Removal> removals_;
  std::vector<Seq> seqs_;
  uint64_t order_ = 0;
};

}  // namespace vt
