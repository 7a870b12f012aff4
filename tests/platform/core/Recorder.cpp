/*
 * Holds the one call log that the recorders share, and registers Recorder's fields and methods
 * under their names.
 */
#include "Recorder.h"

namespace vt::test {

std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

VT_REGISTER(Recorder) {
  t.field("label", &Recorder::label)
      .field("other", &Recorder::other)
      .field("others", &Recorder::others)
      .method("Ping", &Recorder::Ping)
      .method("PingWith", &Recorder::PingWith);
}

}  // namespace vt::test
