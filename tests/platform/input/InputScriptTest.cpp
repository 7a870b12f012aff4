// Input scripts: the line format, taps spread over two frames, malformed lines.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "support/TestWorld.h"

using namespace vt;

TEST(InputScript, MalformedLinesNameTheirLineNumber) {
  struct Case {
    const char* what;
    const char* text;
    const char* mustName;
  };
  const Case cases[] = {
      {"unknown verb", "0 tap 10 10\n\n5 jump 1 2\n", "line 3"},
      {"missing coordinate", "# comment\n2 down 10\n", "line 2"},
      {"frame not a number", "x tap 1 1\n", "line 1"},
      {"negative frame", "-1 tap 1 1\n", "line 1"},
      {"click without method", "0 tap 1 1\n1 click\n", "line 2"},
      {"click with a bad argument", "1 click Buy many\n", "line 1"},
      {"frames going back", "5 tap 1 1\n3 tap 1 1\n", "line 2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<InputScript::Event> ev;
    std::string err;
    EXPECT_FALSE(InputScript::parse(k.text, "s.txt", ev, err));
    EXPECT_NE(err.find(k.mustName), std::string::npos) << err;
    EXPECT_NE(err.find("s.txt"), std::string::npos) << err;
  }
}

// Script frames count from 0, so the tap at frame 1 leaves seen[0] untouched, is down and held in
// seen[1] and up in seen[2].
TEST(InputScript, TapIsDownThenUpOnTheNextFrame) {
  test::TestWorld w;
  std::vector<InputScript::Event> ev;
  std::string err;
  ASSERT_TRUE(InputScript::parse("1 tap 100 200\n# note\n3 down 5 6\n3 move 7 8\n4 up 7 8\n", "s", ev, err)) << err;
  InputScript script;
  script.setEvents(ev);
  // The engine is given a pointer to the local script, so removeSystem has to run before script
  // goes out of scope.
  Engine::get().addSystem(&script, 1);
  struct Seen {
    bool down, up, held;
    Vec2 at;
  };
  std::vector<Seen> seen;
  for (int f = 0; f < 6; ++f) {
    w.frames(1);
    // Sampled after the frame has run, so seen[f] is the state that frame f left.
    seen.push_back({Input::GetMouseButtonDown(), Input::GetMouseButtonUp(), Input::GetMouseButton(), Input::mousePosition()});
  }
  Engine::get().removeSystem(&script);
  EXPECT_FALSE(seen[0].down);
  EXPECT_TRUE(seen[1].down && seen[1].held && !seen[1].up);
  EXPECT_TRUE(seen[2].up && !seen[2].held);
  EXPECT_EQ(seen[2].at.x, 100);
  EXPECT_EQ(seen[2].at.y, 200);
  // The press at 5 6 and the move to 7 8 share frame 3, so the press is seen at the moved
  // position.
  EXPECT_TRUE(seen[3].down);
  EXPECT_EQ(seen[3].at.x, 7) << "lines of one frame run in file order";
  EXPECT_TRUE(seen[4].up);
  EXPECT_TRUE(script.finished());
}
