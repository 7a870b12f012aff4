// The remote ad configuration, fetched from a real HTTPS server on 127.0.0.1:
// what each answer logs, which flags it leaves, whether the ad layer starts,
// and what happens to IsAD and the ad-related entities.
#include <gtest/gtest.h>

#include "Ads/ApiManager.h"
#include "Ads/GoogleAds.h"
#include "ads/support/AdsWorld.h"
#include "ads/support/HttpsServer.h"
#include "platform/ads/AdService.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <fstream>

using namespace vt;
using nlohmann::json;

namespace {

// Before the fetch the scene's own configuration is in force: inter and
// level_complete on. A failed fetch must leave exactly that.
const char* kScene = R"({"entities": [
  {"name": "Api", "components": [{"type": "ApiManager",
     "adsData": {"ads": true, "inter": true, "level_complete": true},
     "obgList": ["/AdButton", "/AdBadge"]}]},
  {"name": "Ads", "components": [{"type": "GoogleAds"}]},
  {"name": "AdButton"},
  {"name": "AdBadge", "active": false}
]})";

// Picks the settings each row runs with: Served and Chunked point at the local server, Refused at
// a port nobody listens on, Untrusted at the server without its CA file, and Builtin names no host
// of its own.
enum class Via { Served, Chunked, Refused, Untrusted, Builtin };

struct Flags {
  bool banner, inter, video, level_complete;
  bool operator==(const Flags&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Flags& f) {
  return o << "{banner " << f.banner << ", inter " << f.inter << ", video " << f.video << ", level_complete "
           << f.level_complete << "}";
}

struct Case {
  const char* name;
  Via via;
  // Negative makes the server hold back its answer; 0 marks rows that never get an HTTP answer.
  int status;
  std::string body;
  // Merged over the test's base settings; {} in the table is a null value and adds nothing.
  json extraSettings;
  std::vector<std::string> log;  // the whole log, in order
  Flags flags;
  bool started;                  // the ad layer was initialised
  bool isAD;
  bool buttonShown, badgeShown;  // the two obgList entities afterwards
};

const Flags kSceneFlags{false, true, false, true};
// Differs from kSceneFlags in inter and level_complete, so a row expecting it shows that the
// document replaced the scene's configuration and was not just ignored.
const Flags kNone{false, false, false, false};
// The 404, 500, certificate and timeout rows send this body as well. If a failed answer were read
// after all, their flags would turn all true and the row would fail.
const std::string kAllOn =
    R"({"ads": true, "banner": true, "inter": true, "policy": "test policy", "video": true, "level_complete": true})";

// The lines logged for an accepted document. They carry the values as received, before ads is
// applied: the row with ads off logs Inter as True while is_inter() ends up false. level_complete
// is not logged.
std::vector<std::string> valueLines(const char* ads, const char* banner, const char* inter, const std::string& policy,
                                    const char* video) {
  return {std::string("info Ads value: ") + ads, std::string("info Banner value: ") + banner,
          std::string("info Inter value: ") + inter, "info Policy: " + policy,
          std::string("info Video value: ") + video};
}
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// For fetches that bring no usable answer, with the reason appended; rejected() is for a body that
// arrived but could not be accepted.
std::vector<std::string> failed(const std::string& why) { return {"error Failed to fetch data from API: " + why}; }
std::vector<std::string> rejected(const std::string& why) { return {"error The ad configuration was rejected: " + why}; }
const std::vector<std::string> kInit{"info Ads Initialised !!"};

// GoogleTest finds this by argument lookup and prints the name; without it a failing row would be
// shown as raw bytes.
void PrintTo(const Case& c, std::ostream* o) { *o << c.name; }

// AdBadge starts hidden and AdButton shown, which tells three outcomes apart in the last two
// columns: true, true after a document with ads on, false, false with ads off, and true, false
// when a failure left both alone. The size limit is inclusive: a body of exactly config_max_bytes
// passes, while 2000 or more x's exceed 1024 with or without a declared length. In InvalidJson
// byte 12 is the closing brace, where the reader still expected the e of true.
std::vector<Case> cases() {
  return {
      {"AllOn", Via::Served, 200, kAllOn, {}, plus(valueLines("True", "True", "True", "test policy", "True"), kInit),
       {true, true, true, true}, true, true, true, true},
      {"AdsOffOverridesTheRest", Via::Served, 200,
       R"({"ads": false, "banner": true, "inter": true, "video": true, "level_complete": true})", {},
       valueLines("False", "True", "True", "", "True"), kNone, false, false, false, false},
      {"BannerOffOthersFollowTheirMembers", Via::Served, 200, R"({"ads": true, "banner": false, "inter": true, "video": false})",
       {}, plus(valueLines("True", "False", "True", "", "False"), kInit), {false, true, false, false}, true, true, true, true},
      {"MissingMembersReadFalse", Via::Served, 200, R"({"ads": true})", {},
       plus(valueLines("True", "False", "False", "", "False"), kInit), kNone, true, true, true, true},
      {"OtherMembersIgnored", Via::Served, 200, R"({"ads": true, "video": true, "extra": 1, "nested": {"x": [1]}})", {},
       plus(valueLines("True", "False", "False", "", "True"), kInit), {false, false, true, false}, true, true, true, true},
      {"WrongTypeBool", Via::Served, 200, R"({"ads": true, "banner": "yes"})", {},
       rejected("field banner: expected true or false, got the string \"yes\""), kSceneFlags, false, false, true, false},
      {"WrongTypePolicy", Via::Served, 200, R"({"ads": true, "policy": 5})", {},
       rejected("field policy: expected a string, got the number 5"), kSceneFlags, false, false, true, false},
      {"NullMember", Via::Served, 200, R"({"ads": null})", {},
       rejected("field ads: expected true or false, got null"), kSceneFlags, false, false, true, false},
      {"NotAnObject", Via::Served, 200, R"([true])", {}, rejected("expected an object, got a list"), kSceneFlags, false,
       false, true, false},
      {"InvalidJson", Via::Served, 200, R"({"ads": tru})", {}, rejected("not valid JSON (at byte 12)"), kSceneFlags,
       false, false, true, false},
      {"EmptyBody", Via::Served, 200, "", {}, rejected("the document is empty"), kSceneFlags, false, false, true, false},
      {"BodyOverTheLimit", Via::Served, 200, R"({"ads": true, "policy": ")" + std::string(2000, 'x') + "\"}",
       {{"config_max_bytes", 1024}}, failed("Response body is larger than 1024 bytes"), kSceneFlags, false, false, true,
       false},
      {"BodyOverTheLimitWithoutLength", Via::Chunked, 200, R"({"ads": true, "policy": ")" + std::string(4000, 'x') + "\"}",
       {{"config_max_bytes", 1024}}, failed("Response body is larger than 1024 bytes"), kSceneFlags, false, false, true,
       false},
      {"BodyExactlyAtTheLimit", Via::Chunked, 200, kAllOn, {{"config_max_bytes", kAllOn.size()}},
       plus(valueLines("True", "True", "True", "test policy", "True"), kInit), {true, true, true, true}, true, true, true,
       true},
      {"NotFound", Via::Served, 404, kAllOn, {}, failed("HTTP/1.1 404 Not Found"), kSceneFlags, false, false, true, false},
      {"ServerError", Via::Served, 500, kAllOn, {}, failed("HTTP/1.1 500 Internal Server Error"), kSceneFlags, false,
       false, true, false},
      {"ConnectionRefused", Via::Refused, 0, "", {}, failed("Couldn't connect to server"), kSceneFlags, false, false, true,
       false},
      {"UntrustedCertificate", Via::Untrusted, 200, kAllOn, {},
       failed("SSL certificate problem: self-signed certificate"), kSceneFlags, false, false, true, false},
      {"ServerStallsPastTheTimeout", Via::Served, -1, kAllOn, {{"config_timeout_seconds", 1}},
       failed("Timeout was reached"), kSceneFlags, false, false, true, false},
      {"BuiltinDocumentWithoutHost", Via::Builtin, 0, "", {},
       plus(valueLines("True", "True", "True", "Test ads only: no real ad network is contacted.", "True"), kInit),
       {true, true, true, true}, true, true, true, true},
      {"BadHostSettingFallsBackToBuiltin", Via::Builtin, 0, "", {{"config_host", "evil.test/path?x"}},
       plus({"error Settings: config_host must be a host name or host:port, got \"evil.test/path?x\"; using the "
             "built-in ad configuration"},
            plus(valueLines("True", "True", "True", "Test ads only: no real ad network is contacted.", "True"), kInit)),
       {true, true, true, true}, true, true, true, true},
  };
}

class Fetch : public ::testing::TestWithParam<Case> {};

TEST_P(Fetch, LogsFlagsAndEntities) {
  const Case& c = GetParam();
  // Declared before the world so it is destroyed after it and can still be reached while the world
  // shuts down.
  test::HttpsServer server;
  test::AdsWorld w;
  json s = {{"ads", {{"load_seconds", 100}}}};
  switch (c.via) {
    case Via::Served:
    case Via::Chunked:
      s["config_host"] = server.host();
      s["config_ca_file"] = server.caFile();
      // A stalled row still prepares a valid 200 answer, so the timeout of one second is the only
      // thing that can fail it.
      server.answer(c.status < 0 ? 200 : c.status, c.body, c.via == Via::Chunked);
      server.stall(c.status < 0);
      break;
    case Via::Refused:
      s["config_host"] = "127.0.0.1:" + std::to_string(test::closedPort());
      // Given here too, so the closed port is the only obstacle in the setup.
      s["config_ca_file"] = server.caFile();
      break;
    case Via::Untrusted:
      // config_ca_file is left out on purpose: the answer is valid, but the server's self-signed
      // certificate cannot be verified.
      s["config_host"] = server.host();
      server.answer(200, c.body);
      break;
    case Via::Builtin:
      break;
  }
  // update() throws on null, hence the check. It replaces whole top-level keys, so an ads entry in
  // a row would drop load_seconds.
  if (c.extraSettings.is_object()) s.update(c.extraSettings);
  // Must come before the scene loads, because the scene brings in ApiManager, whose fetch uses
  // these settings.
  w.settings(s);
  ASSERT_TRUE(w.loadScene(kScene)) << w.logText();
  ASSERT_TRUE(w.untilFetched()) << "the request never completed";
  w.frames(3);  // the ad service's start-up reports a frame later

  // Compares the complete log, so an extra line fails the row just as a missing one does.
  EXPECT_EQ(w.log(), c.log) << w.logText();
  ApiManager* api = ApiManager::instance.get();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ((Flags{api->is_banner(), api->is_inter(), api->is_videoAd(), api->is_level_complete()}), c.flags);
  EXPECT_EQ(ads::AdService::get().initialized(), c.started);
  EXPECT_EQ(api->IsAD, c.isAD);
  EXPECT_EQ(w.w.entity("AdButton")->activeSelf(), c.buttonShown);
  EXPECT_EQ(w.w.entity("AdBadge")->activeSelf(), c.badgeShown);
  ASSERT_EQ(api->obgList.size(), 2u) << "the list itself never changes";
}

INSTANTIATE_TEST_SUITE_P(Documents, Fetch, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---------------------------------------------------------------- the entity list and IsAD

namespace {

// One run of the obgList walk; the document holds nothing but ads and is read from a file in place
// of a server.
struct ListCase {
  const char* name;
  bool ads;
  int entities;         // in obgList
  bool initiallyShown;  // each of them
  bool initialIsAD;
  // Needs entities to be at least 2, since the test removes E1.
  bool removeSecond;    // the second entity is removed before the fetch completes
  bool isAD;
  bool shown;           // each remaining entity afterwards
};
void PrintTo(const ListCase& c, std::ostream* o) { *o << c.name; }

class ObgList : public ::testing::TestWithParam<ListCase> {};

// IsAD takes the value of ads only when obgList has entries. With an empty list it keeps its scene
// value, even where ads is false and IsAD starts true; the ad layer still follows ads alone.
TEST_P(ObgList, IsADChangesOnlyThroughTheList) {
  const ListCase& c = GetParam();
  test::TempDir dir;
  test::AdsWorld w;
  // The temporary stream closes at the end of the statement, so the document is complete on disk
  // before the fetch reads it.
  std::ofstream(dir.file("doc.json")) << json{{"ads", c.ads}}.dump();
  w.settings({{"config_file", dir.file("doc.json")}, {"ads", {{"load_seconds", 100}}}});
  json list = json::array(), entities = json::array();
  for (int i = 0; i < c.entities; ++i) {
    list.push_back("/E" + std::to_string(i));
    entities.push_back({{"name", "E" + std::to_string(i)}, {"active", c.initiallyShown}});
  }
  entities.push_back({{"name", "Api"},
                      {"components", {{{"type", "ApiManager"}, {"obgList", list}, {"IsAD", c.initialIsAD}}}}});
  // The innermost braces make a pair, the next an object, the outer ones a list; with one level
  // fewer, components would not be a list.
  entities.push_back({{"name", "Ads"}, {"components", {{{"type", "GoogleAds"}}}}});
  ASSERT_TRUE(w.loadScene(json{{"entities", entities}}.dump())) << w.logText();
  // Has to happen between load and fetch, so obgList refers to a removed entity when it is walked.
  // E0 and E2 must still be switched.
  if (c.removeSecond) Destroy(w.w.entity("E1"));
  ASSERT_TRUE(w.untilFetched());
  w.frames(2);
  EXPECT_EQ(ads::AdService::get().initialized(), c.ads);
  EXPECT_EQ(ApiManager::instance->IsAD, c.isAD);
  for (int i = 0; i < c.entities; ++i) {
    if (c.removeSecond && i == 1) continue;
    EXPECT_EQ(w.w.entity("E" + std::to_string(i))->activeSelf(), c.shown) << "E" << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ObgList,
    ::testing::Values(ListCase{"AdsOnEmptyListKeepsIsADFalse", true, 0, false, false, false, false, false},
                      ListCase{"AdsOnEmptyListKeepsIsADTrue", true, 0, false, true, false, true, false},
                      ListCase{"AdsOffEmptyListKeepsIsADTrue", false, 0, false, true, false, true, false},
                      ListCase{"AdsOnShowsAllThree", true, 3, false, false, false, true, true},
                      ListCase{"AdsOffHidesAllThree", false, 3, true, true, false, false, false},
                      ListCase{"ARemovedEntityIsSkipped", true, 3, false, false, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The misspelt member bannner must stop the scene from loading, and the single log line must name
// it, rather than leave banner silently off.
TEST(ApiManagerScene, ConfigurationInTheSceneIsCheckedLikeAnyField) {
  test::AdsWorld w;
  w.settings(json::object());
  EXPECT_FALSE(w.loadScene(R"({"entities": [{"name": "Api", "components": [
      {"type": "ApiManager", "adsData": {"ads": true, "bannner": true}}]}]})"));
  ASSERT_EQ(w.log().size(), 1u);
  EXPECT_NE(w.log()[0].find("bannner"), std::string::npos) << w.logText();
}

TEST(ApiManagerScene, EachSceneLoadFetchesAgainAndTheAdComponentStays) {
  test::TempDir dir;
  test::AdsWorld w;
  std::ofstream(dir.file("doc.json")) << json{{"ads", true}, {"video", true}}.dump();
  w.settings({{"config_file", dir.file("doc.json")}, {"ads", {{"load_seconds", 100}}}});
  const char* scene = R"({"entities": [
    {"name": "Api", "components": [{"type": "ApiManager"}]},
    {"name": "Ads", "components": [{"type": "GoogleAds"}]}]})";
  ASSERT_TRUE(w.loadScene(scene));
  ASSERT_TRUE(w.untilFetched());
  w.frames(2);
  // A plain pointer, kept to compare identities after instance has moved on to the second copy.
  GoogleAds* first = GoogleAds::instance.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(vt::Log::count("info Ads Initialised !!"), 1u);

  World::get().unload(false);  // what a scene load does first
  EXPECT_FALSE(ApiManager::instance) << "the configuration goes with its scene";
  EXPECT_EQ(GoogleAds::instance.get(), first) << "the ad component survives";
  ASSERT_TRUE(w.loadScene(scene));
  EXPECT_NE(GoogleAds::instance.get(), first) << "a later copy replaces the reference";
  ASSERT_TRUE(w.untilFetched());
  w.frames(2);
  // Log counts run over both loads: one line from each, so 2 shows that the second scene fetched
  // again.
  EXPECT_EQ(vt::Log::count("info Ads value: True"), 2u);
  EXPECT_EQ(vt::Log::count("info Ads Initialised !!"), 2u);
  EXPECT_TRUE(ApiManager::instance->is_videoAd());
  EXPECT_TRUE(first->isActiveAndEnabled()) << "the earlier one stays alive";
}

}  // namespace
