// Commands from the host, and the script call out to it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Script/ButtonHandler.h"
#include "Script/ConstClass.h"
#include "Script/KnifeStoreItem.h"
#include "Script/Level_Maneger.h"
#include "Script/SoundManeger.h"
#include "Script/StoreManage.h"
#include "Script/control.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/host/HostChannel.h"
#include "support/TestWorld.h"

using namespace vt;

namespace {

// Sends host commands to a small scene holding the command router and the sound, level, screen and
// store managers, and checks what each command changes. Most tests load the scene, run one frame
// so that it has started, deliver commands through HostChannel and then read stored values, entity
// states and the captured log. The routing table compares whole State snapshots, so side effects
// show up too. The other direction is covered by ButtonHandler, whose script text is compared,
// decoded again and caught in a sink.
const char* kCommandScene = R"({
  "templates": [{"name": "L0"}, {"name": "L1"}],
  "entities": [
    {"name": "Control", "components": [{"type": "Control", "AdsButtonList": ["/AdA", "/AdB"]}]},
    {"name": "AdA", "active": false}, {"name": "AdB"},
    {"name": "SoundManager", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "SoundManager", "ButtonClip": "knife/button", "KinfColledClip": "knife/knife_hit", "audiosource": "."}]},
    {"name": "LevelManager", "components": [{"type": "Level_Maneger", "levals": ["@L0", "@L1"]}]},
    {"name": "UiManager", "components": [{"type": "Ui_Maneger", "HomePanel": "/Home", "PlayPanle": "/Play"}]},
    {"name": "Home"}, {"name": "Play"},
    {"name": "Store", "components": [{"type": "StoreManage",
      "KnifeImagesList": ["knife/knife_0", "knife/knife_1"], "KnifePriceList": [0, 500]}],
     "children": [{"name": "Tile1", "components": [{"type": "Image"}, {"type": "KnifeStoreItem", "selectedBox": ".", "myindex": 1}]}]}
  ]
})";

// What a command can change, taken before and after it.
struct State {
  // Stored values, read back through Prefs; a key that was never written reads as 0.
  int sound, level, selected, item1;
  float timeScale;
  bool adA, adB, play;
  std::vector<std::string> live;  // live level copies
  size_t voices;
  // The defaulted comparison covers every member, so a field added to State is checked in all
  // routing cases without further code.
  bool operator==(const State&) const = default;
};

// Needs a started scene that has AdA, AdB, Play and a sound manager, since all of them are
// dereferenced without a check. The initializers follow the order of the fields; the empty braces
// stand for the level list, which the walk below fills.
State Snapshot(test::TestWorld& w) {
  State s{Prefs::GetInt("sound"), Prefs::GetInt("level"), Prefs::GetInt("selected"), Prefs::GetInt("item1"),
          Time::timeScale(), w.entity("AdA")->activeSelf(), w.entity("AdB")->activeSelf(),
          w.entity("Play")->activeSelf(), {}, SoundManager::Instance->audiosource->voiceCount()};
  World::get().forEachEntity([&](Entity& e) {
    // Leaving out entities that wait for removal keeps a level that was just replaced from being
    // listed beside its successor.
    if (e.isLive() && !e.removalPending() && (e.name == "L0" || e.name == "L1")) s.live.push_back(e.name);
  });
  return s;
}

TEST(CommandTest, RoutingTable) {
  struct Case {
    std::vector<std::string> commands;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*expect)(State&);  // turns the state before into the one expected after
  };
  auto nothing = [](State&) {};
  // AdA starts inactive and AdB active, so ADS_ON and ADS_OFF each have one button to change.
  // Pausing twice and playing once must restore the clock, which shows that pauses do not stack.
  // The rows with other case, added spaces, empty text or two joined commands show that only an
  // exact match is obeyed, and the last row lists constants that must do nothing when they arrive
  // as commands.
  const std::vector<Case> cases = {
      {{"ADS_ON"}, [](State& s) { s.adA = s.adB = true; }},
      {{"ADS_OFF"}, [](State& s) { s.adA = s.adB = false; }},
      {{"GAME_PAUSE"}, [](State& s) { s.timeScale = 0; }},
      {{"GAME_PAUSE", "GAME_PAUSE", "GAME_PLAY"}, nothing},
      {{"STOP_SOUND"}, [](State& s) { s.sound = 0; }},
      {{"STOP_SOUND", "PLAY_SOUND"}, nothing},
      {{"LEVELSKIP"}, [](State& s) { s.level = 1, s.play = true, s.live = {"L1"}; }},
      {{"NEXTCLICK"}, [](State& s) { s.level = 1, s.play = true, s.live = {"L1"}; }},
      {{"RESTARTAD"}, [](State& s) { s.play = true, s.live = {"L0"}; }},
      {{"KINFEAD"}, [](State& s) { s.voices = 1; }},  // no tile tapped: only the click
      {{"ads_on"}, nothing},
      {{" ADS_ON"}, nothing},
      {{"ADS_ON "}, nothing},
      {{"Stop_Sound"}, nothing},
      {{""}, nothing},
      {{"ADS_ON;STOP_SOUND"}, nothing},
      {{ConstClass::SHOW_INTER, ConstClass::SHOW_VIDEO, ConstClass::SHOW_BANNER, ConstClass::SHOW_BANNER_TOP,
        ConstClass::HIDE_BANNER, ConstClass::SHOW_NATIVE_BANNER, ConstClass::GAMEOVER, ConstClass::HISCORE,
        ConstClass::STARTTIME, ConstClass::COMPLETE_NEXT},
       nothing},
  };
  for (const Case& c : cases) {
    // PrintToString puts the strings in quotes, so a leading or trailing space can be seen in a
    // failure message.
    SCOPED_TRACE(::testing::PrintToString(c.commands));
    test::TestWorld w;
    ASSERT_TRUE(w.loadScene(kCommandScene)) << w.log();
    // Lets the components start first, so that changes made by starting are not mistaken for the
    // effect of a command.
    w.frames(1);
    State expected = Snapshot(w);
    // The expected state is the earlier one edited by the case, so each field the case does not
    // touch has to stay as it was.
    c.expect(expected);
    for (auto& command : c.commands) HostChannel::deliver(command);
    w.frames(1);
    EXPECT_EQ(Snapshot(w), expected);
    EXPECT_EQ(w.log(), "");
  }
}

TEST(CommandTest, ConstantsAreTheirOwnNames) {
  const std::map<std::string, const char*> names = {
      {"SHOW_INTER", ConstClass::SHOW_INTER},     {"SHOW_VIDEO", ConstClass::SHOW_VIDEO},
      {"SHOW_BANNER", ConstClass::SHOW_BANNER},   {"SHOW_BANNER_TOP", ConstClass::SHOW_BANNER_TOP},
      {"HIDE_BANNER", ConstClass::HIDE_BANNER},   {"SHOW_NATIVE_BANNER", ConstClass::SHOW_NATIVE_BANNER},
      {"GAMEOVER", ConstClass::GAMEOVER},         {"HISCORE", ConstClass::HISCORE},
      {"STARTTIME", ConstClass::STARTTIME},       {"COMPLETE_NEXT", ConstClass::COMPLETE_NEXT},
      {"STOP_SOUND", ConstClass::STOP_SOUND},     {"PLAY_SOUND", ConstClass::PLAY_SOUND},
      {"GAME_PAUSE", ConstClass::GAME_PAUSE},     {"GAME_PLAY", ConstClass::GAME_PLAY},
      {"ADS_ON", ConstClass::ADS_ON},             {"ADS_OFF", ConstClass::ADS_OFF},
      {"LEVELSKIP", ConstClass::LEVELSKIP},       {"NEXTCLICK", ConstClass::NEXTCLICK},
      {"RESTARTAD", ConstClass::RESTARTAD},       {"KINFEAD", ConstClass::KINFEAD},
  };
  // The key is a std::string, so this compares the text and not two pointers.
  for (auto& [name, value] : names) EXPECT_EQ(name, value);
}

TEST(CommandTest, PauseStopsTheGameClockButNotFrames) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kCommandScene)) << w.log();
  w.frames(1);
  HostChannel::deliver("GAME_PAUSE");
  // Read after the pause was delivered, so the ten frames that follow must add exactly nothing to
  // the game time.
  const double t = Time::time();
  const uint64_t f = Time::frameCount();
  w.frames(10);
  EXPECT_EQ(Time::time(), t);
  EXPECT_EQ(Time::frameCount(), f + 10);
  HostChannel::deliver("GAME_PLAY");
  w.frames(1);
  EXPECT_GT(Time::time(), t);
}

TEST(CommandTest, KinfeadGivesTheTappedKnifeWhateverTheApples) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kCommandScene)) << w.log();
  w.frames(1);
  // The tap picks the tile that the command gives; without it KINFEAD only plays the click, as the
  // routing table shows.
  w.entity("Tile1")->GetComponent<KnifeStoreItem>()->StoreItemClick(1);
  HostChannel::deliver("KINFEAD");
  EXPECT_EQ(Prefs::GetInt("item1"), 1);
  EXPECT_EQ(Prefs::GetInt("selected"), 1);
  // Knife 1 is priced at 500 and the player has no apples, so the knife is given without a price
  // check and the count does not go below zero.
  EXPECT_EQ(Prefs::GetInt("apple"), 0);
}

TEST(CommandTest, AbsentTargetGivesOneInfoLine) {
  for (const char* command : {"LEVELSKIP", "NEXTCLICK", "RESTARTAD", "KINFEAD"}) {
    test::TestWorld w;
    // With a router alone in the scene, none of the four commands can find the manager or tile it
    // acts on.
    ASSERT_TRUE(w.loadScene(R"({"entities": [{"name": "Control", "components": [{"type": "Control"}]}]})"));
    w.frames(1);
    HostChannel::deliver(command);
    w.frames(1);
    // Comparing the whole list also fails on a second line or on one of another severity.
    EXPECT_EQ(Log::captured(), std::vector<std::string>{"info Command " + std::string(command) +
                                                        " ignored: its target is absent"});
    EXPECT_EQ(Prefs::GetInt("level"), 0);
    // Asks for the key itself, since reading its value could not tell a stored 0 from nothing
    // stored.
    EXPECT_FALSE(Prefs::HasKey("selected"));
  }
}

TEST(CommandTest, OneRouterForTheRun) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kCommandScene)) << w.log();
  w.frames(1);
  Control* first = Control::Instance.get();
  // Renaming the old buttons leaves the name AdA to the new scene's entity, so the lookup after
  // ADS_ON cannot return an old button.
  w.entity("AdA")->name = "OldAdA";
  w.entity("AdB")->name = "OldAdB";
  ASSERT_TRUE(w.loadScene(R"({"entities": [
    {"name": "Control", "components": [{"type": "Control", "AdsButtonList": ["/AdA"]}]},
    {"name": "AdA", "active": false}]})",
                          "again.json"))
      << w.log();
  w.frames(1);
  // The router of the first scene stays in charge but has to take over the button list of the
  // second; the new AdA starts inactive, so ADS_ON visibly reaches it.
  EXPECT_EQ(Control::Instance.get(), first);
  HostChannel::deliver("ADS_ON");  // the buttons of the scene loaded last
  EXPECT_TRUE(w.entity("AdA")->activeSelf());

  Destroy(first->gameObject());
  w.frames(1);
  EXPECT_FALSE(Control::Instance);
  // Drops the lines logged so far, so that the comparison below sees only what STOP_SOUND causes.
  Log::clearCaptured();
  HostChannel::deliver("STOP_SOUND");
  EXPECT_EQ(Prefs::GetInt("sound"), 1);
  EXPECT_EQ(Log::captured(), std::vector<std::string>{"info Command STOP_SOUND ignored: no command router in this game"});
}

// Decodes a JavaScript string literal body (the escapes EscapeForScript writes,
// and any other character as it stands); fails on a bare quote or line break.
std::string DecodeLiteral(const std::string& body) {
  std::string out;
  auto utf8 = [&](unsigned cp) {
    // Writes one, two or three bytes by the size of the code point, which covers all that four hex
    // digits can hold. For example 0x2028 gives E2 80 A8.
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
    else out += char(0xE0 | cp >> 12), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
  };
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // These checks see only characters outside an escape, because the one after a backslash is
    // consumed below. They do not stop the decoding, so one run reports every bad character.
    EXPECT_NE(c, '\'') << "bare quote at " << i << " in " << body;
    EXPECT_NE(c, '\n') << "line break at " << i;
    EXPECT_NE(c, '<') << "'<' at " << i << " in " << body;
    if (c != '\\') { out += c; continue; }
    // at() throws if the body ends in a single backslash, where plain indexing would read past the
    // last character.
    char e = body.at(++i);
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      // Two hex digits follow the x. In \x3C the digits 3C give 60, which is '<', and adding 2
      // leaves i on the last digit for the loop to step past.
      case 'x': utf8(std::stoul(body.substr(i + 1, 2), nullptr, 16)); i += 2; break;
      case 'u': utf8(std::stoul(body.substr(i + 1, 4), nullptr, 16)); i += 4; break;
      default: out += e;
    }
  }
  return out;
}

TEST(CommandTest, HostCallEscapesItsArgument) {
  struct Case {
    std::string arg;
    std::string script;
  };
  // Covers what would end the literal or the script around it: quotes, backslashes, line breaks
  // and a closing script tag, which HTML honours even inside a string. The line separators U+2028
  // and U+2029 ended string literals in older JavaScript. The text with a zero byte passes its
  // length, as it would otherwise be cut at "nul", and accented letters must go through unchanged.
  const std::vector<Case> cases = {
      {"share", "callNativeFunction('share')"},
      {"", "callNativeFunction('')"},
      {"');alert(document.cookie);//", "callNativeFunction('\\');alert(document.cookie);//')"},
      {"\\'", "callNativeFunction('\\\\\\'')"},
      {"a\"b", "callNativeFunction('a\\\"b')"},
      {"line\nbreak\r", "callNativeFunction('line\\nbreak\\r')"},
      {"</script><script>evil()</script>", "callNativeFunction('\\x3C/script\\x3E\\x3Cscript\\x3Eevil()\\x3C/script\\x3E')"},
      {"\u2028\u2029", "callNativeFunction('\\u2028\\u2029')"},
      {std::string("nul\0end", 7), "callNativeFunction('nul\\x00end')"},
      {"caf\u00e9 \xe2\x82\xac", "callNativeFunction('caf\u00e9 \xe2\x82\xac')"},
  };
  std::vector<std::string> sent;
  // The sink holds a reference to the local list, so it has to be taken out again before the test
  // returns.
  HostChannel::setScriptSink([&](const std::string& s) { sent.push_back(s); });
  ButtonHandler handler;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(ButtonHandler::NativeCallScript(c.arg), c.script);
    const std::string& s = c.script;
    const std::string prefix = "callNativeFunction('", suffix = "')";
    // Must hold before the body is cut out by length. For 'share' the script has 27 characters,
    // and 27 - 20 - 2 leaves the 5 of the argument.
    ASSERT_EQ(s.rfind(prefix, 0), 0u);
    EXPECT_EQ(DecodeLiteral(s.substr(prefix.size(), s.size() - prefix.size() - suffix.size())), c.arg);
    // The browser's host decodes the call into the page function's name and its argument.
    std::string name, arg;
    EXPECT_TRUE(HostChannel::parseCall(c.script, name, arg));
    EXPECT_EQ(name, "callNativeFunction");
    EXPECT_EQ(arg, c.arg);
    // Emptied for each case, so the comparison shows that one call sends exactly one script.
    sent.clear();
    handler.CallNativeFunction(c.arg);
    EXPECT_EQ(sent, std::vector<std::string>{c.script});
  }
  HostChannel::setScriptSink(nullptr);
}

}  // namespace

namespace {

// Lines read from standard input with --commands reach the router in the next
// frame's input phase, one command per line, as they stand.
TEST(CommandTest, CommandLinesFromTheHostReachTheRouter) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadScene(kCommandScene)) << w.log();
  w.frames(1);
  // Mixes the line forms a host may send: a carriage return that must be dropped, a leading space
  // that must keep the command from matching, an empty line, and a last line without an end. Only
  // that last line can set the time scale to 0.
  std::istringstream in("ADS_ON\r\nSTOP_SOUND\n GAME_PAUSE\n\nGAME_PAUSE");
  HostChannel::readCommands(in);
  EXPECT_EQ(Prefs::GetInt("sound"), 1);  // nothing before the input phase
  // The lines were queued through the class, so a channel created afterwards still delivers them.
  HostChannel channel;
  channel.input();
  EXPECT_TRUE(w.entity("AdA")->activeSelf());
  EXPECT_EQ(Prefs::GetInt("sound"), 0);
  EXPECT_EQ(Time::timeScale(), 0);  // the last line, without its line break
  EXPECT_EQ(w.log(), "");
}

}  // namespace
