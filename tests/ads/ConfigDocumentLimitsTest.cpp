// Documents that break a JSON reader's limits are failed fetches, not crashes.
#include <gtest/gtest.h>

#include "Ads/ApiManager.h"

TEST(ConfigDocumentLimits, OverflowAndDepthAreReasonsNotCrashes) {
  const std::string cases[] = {
      R"({"ads": true, "banner": 1e999})",
      R"({"ads": true, "x": -1e400})",
      std::string(100000, '[') + std::string(100000, ']'),
      "{\"ads\": true, \"s\": \"\xff\xfe\"}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    AdsData record;
    std::string why;
    EXPECT_FALSE(ApiManager::ReadAdsData(text, record, why));
    EXPECT_FALSE(why.empty());
  }
}
