// The remote ad configuration, fetched from a real HTTPS server on 127.0.0.1:
// what each answer logs, which flags it leaves, whether the ad layer starts,
// and what happens to IsAD and the ad-related entities.
#include <gtest/gtest.h>

#include "Ads/ApiManager.h"
#include "Ads/GoogleAds.h"
#include "ads/support/AdsWorld.h"
#include "ads/support/HttpsServer.h"
#include "platform/ads/AdService.h"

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
  int status;
  std::string body;
  json extraSettings;
  std::vector<std::string> log;  // the whole log, in order
  Flags flags;
  bool started;                  // the ad layer was initialised
  bool isAD;
  bool buttonShown, badgeShown;  // the two obgList entities afterwards
};

const Flags kSceneFlags{false, true, false, true};
const Flags kNone{false, false, false, false};
const std::string kAllOn =
    R"({"ads": true, "banner": true, "inter": true, "policy": "test policy", "video": true, "level_complete": true})";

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
std::vector<std::string> failed(const std::string& why) { return {"error Failed to fetch data from API: " + why}; }
std::vector<std::string> rejected(const std::string& why) { return {"error The ad configuration was rejected: " + why}; }
const std::vector<std::string> kInit{"info Ads Initialised !!"};

void PrintTo(const Case& c, std::ostream* o) { *o << c.name; }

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
  test::HttpsServer server;
  test::AdsWorld w;
  json s = {{"ads", {{"load_seconds", 100}}}};
  switch (c.via) {
    case Via::Served:
    case Via::Chunked:
      s["config_host"] = server.host();
      s["config_ca_file"] = server.caFile();
      server.answer(c.status < 0 ? 200 : c.status, c.body, c.via == Via::Chunked);
      server.stall(c.status < 0);
      break;
    case Via::Refused:
      s["config_host"] = "127.0.0.1:" + std::to_string(test::closedPort());
      s["config_ca_file"] = server.caFile();
      break;
    case Via::Untrusted:
      s["config_host"] = server.host();
      server.answer(200, c.body);
      break;
    case Via::Builtin:
      break;
  }
  if (c.extraSettings.is_object()) s.update(c.extraSettings);
  w.settings(s);
  ASSERT_TRUE(w.loadScene(kScene)) << w.logText();
  ASSERT_TRUE(w.untilFetched()) << "the request never completed";
  w.frames(3);  // the ad service's start-up reports a frame later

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
