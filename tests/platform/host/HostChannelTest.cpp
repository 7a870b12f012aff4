// Commands from outside: only short printable lines reach the game, one by one.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/Log.h"
#include "platform/host/HostChannel.h"
#include "support/TestWorld.h"

using namespace vt;

// Feeds raw text through readCommands and input(), then compares what the receiver got and how
// many errors were logged. Blank lines vanish silently, while a line that is too long, not ASCII
// or holds control characters costs one error and leaves the lines after it intact.
TEST(HostChannel, OnlyShortPrintableLinesReachTheRouter) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> delivered;
    size_t errors;
  };
  // One character over the limit; the table's last case, at exactly kMaxLine, must still be
  // delivered.
  const std::string longLine(HostChannel::kMaxLine + 1, 'A');
  // The binary case passes its length, 11, because a plain C string would stop at the embedded
  // NUL. Its two bad lines make two errors.
  const Case cases[] = {
      {"plain lines, CRLF and blank lines", "ADS_ON\r\n\nGAME_PAUSE\nGAME_PLAY", {"ADS_ON", "GAME_PAUSE", "GAME_PLAY"}, 0},
      {"spaces are kept for the router to judge", " ADS_ON \n", {" ADS_ON "}, 0},
      {"too long", longLine + "\nSTOP_SOUND\n", {"STOP_SOUND"}, 1},
      {"a line that never ends", std::string(100000, 'x'), {}, 1},
      {"binary", std::string("LEVEL\0SKIP\n", 11) + "\x01\x02\n" + "NEXTCLICK\n", {"NEXTCLICK"}, 2},
      {"not ASCII", "ADS_\xc3\xa9ON\n", {}, 1},
      {"exactly the longest line", std::string(HostChannel::kMaxLine, 'B') + "\n",
       {std::string(HostChannel::kMaxLine, 'B')}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::TestWorld w;
    std::vector<std::string> got;
    HostChannel::setReceiver([&](const std::string& c) { got.push_back(c); });
    HostChannel channel;
    std::istringstream in(k.input);
    HostChannel::readCommands(in);
    channel.input();
    // The receiver is static and captures got by reference, so it has to be cleared before got
    // goes out of scope.
    HostChannel::clearReceiver();
    EXPECT_EQ(got, k.delivered);
    EXPECT_EQ(Log::captured().size(), k.errors) << w.log();
    for (auto& l : Log::captured()) EXPECT_EQ(l.rfind("error Host command dropped", 0), 0u) << l;
  }
}

// The second script is refused for its line break: only the first reaches the sink, and one log
// line names the reason.
TEST(HostChannel, ScriptCallsGoOutAsOneLine) {
  test::TestWorld w;
  std::vector<std::string> out;
  HostChannel::setScriptSink([&](const std::string& s) { out.push_back(s); });
  HostChannel::evaluateScript("callNativeFunction('a')");
  HostChannel::evaluateScript("callNativeFunction('a')\nalert(1)");
  HostChannel::setScriptSink(nullptr);
  EXPECT_EQ(out, std::vector<std::string>{"callNativeFunction('a')"});
  ASSERT_EQ(Log::captured().size(), 1u);
  EXPECT_NE(Log::captured()[0].find("line break"), std::string::npos);
}

// The web page's vantorel.command(text) is one line without its line end: it
// gets the verdict that line gets from the standard-input reader.
TEST(HostChannel, APageLineIsJudgedAsAnInputLine) {
  const std::string texts[] = {"ADS_ON", " ADS_ON ", "", std::string(HostChannel::kMaxLine, 'B'),
                               std::string(HostChannel::kMaxLine + 1, 'A'), std::string("LEVEL\0SKIP", 10),
                               "ADS_\xc3\xa9ON", std::string(100000, 'x')};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.substr(0, 20));
    std::vector<std::string> viaStream, viaPage, logStream, logPage;
    // The same text goes first through the stream reader and then through postLine, each in a
    // fresh world, so deliveries and log lines can be compared directly.
    for (int page = 0; page < 2; ++page) {
      test::TestWorld w;
      auto& got = page ? viaPage : viaStream;
      HostChannel::setReceiver([&](const std::string& c) { got.push_back(c); });
      HostChannel channel;
      if (page) {
        HostChannel::postLine(t);
      } else {
        std::istringstream in(t + "\n");
        HostChannel::readCommands(in);
      }
      channel.input();
      HostChannel::clearReceiver();
      (page ? logPage : logStream) = Log::captured();
    }
    EXPECT_EQ(viaPage, viaStream);
    EXPECT_EQ(logPage, logStream);
  }
  // A line break or a carriage return inside the text is not printable text.
  test::TestWorld w;
  std::vector<std::string> got;
  HostChannel::setReceiver([&](const std::string& c) { got.push_back(c); });
  HostChannel channel;
  // Unlike in the stream, a line break here does not split the text and a final carriage return is
  // not stripped, so each call costs one error and delivers nothing.
  HostChannel::postLine("ADS_ON\nADS_OFF");
  HostChannel::postLine("ADS_ON\r");
  channel.input();
  HostChannel::clearReceiver();
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(Log::captured().size(), 2u);
}

TEST(HostChannel, OnlyOneCallWithAStringLiteralIsACall) {
  const char* refused[] = {"callNativeFunction('a');evil('b')", "callNativeFunction('a'", "callNativeFunction(\"a\")",
                           "window.x('a')", "('a')", "f('a\\')", "f('\\x4')", "f('\\u12')", "f('it's')", "9f('a')"};
  for (const char* s : refused) {
    std::string name, arg;
    EXPECT_FALSE(HostChannel::parseCall(s, name, arg)) << s;
  }
  std::string name, arg;
  ASSERT_TRUE(HostChannel::parseCall("_f9('\\x41\\u00e9\\q')", name, arg));
  EXPECT_EQ(name, "_f9");
  EXPECT_EQ(arg, "A\xc3\xa9q");
}
