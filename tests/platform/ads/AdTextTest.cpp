// The one-line JSON an ad error and a response info log: ordinary text as it
// stands, quotes, backslashes and control characters escaped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ads/AdService.h"

using namespace vt;

namespace {

TEST(AdText, DescriptionsAreOneLineOfValidJson) {
  EXPECT_EQ((ads::AdError{3, "No fill"}.description()), R"({"code":3,"message":"No fill"})");
  EXPECT_EQ((ads::ResponseInfo{"unit/1", "interstitial"}.description()),
            R"({"unit":"unit/1","format":"interstitial","network":"test"})");

  const std::string odd = "say \"hi\"\\\n\tend\x01";
  const ads::AdError e{8, odd};
  EXPECT_EQ(e.description(), R"({"code":8,"message":"say \"hi\"\\\n\tend\u0001"})");
  EXPECT_EQ(nlohmann::json::parse(e.description())["message"], odd);
  const ads::ResponseInfo r{odd, "banner"};
  EXPECT_EQ(nlohmann::json::parse(r.description())["unit"], odd);
}

}  // namespace
