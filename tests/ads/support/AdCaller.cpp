/*
 * A and B pass their own names to one recorder, which appends them, with the state of both ad
 * slots, to a shared static list.
 */
#include "ads/support/AdCaller.h"

#include "Ads/GoogleAds.h"

VT_REGISTER(AdCaller) { t.method("A", &AdCaller::A).method("B", &AdCaller::B); }

std::vector<AdCaller::Call>& AdCaller::calls() {
  static std::vector<Call> c;
  return c;
}

std::vector<std::string> AdCaller::names() {
  std::vector<std::string> n;
  for (auto& c : calls()) n.push_back(c.name);
  return n;
}

namespace {
void record(const char* name) {
  GoogleAds* g = GoogleAds::instance.get();
  // Without a GoogleAds instance both slots count as empty.
  AdCaller::calls().push_back({name, g && g->interstitialAd, g && g->rewardedAd});
}
}  // namespace

void AdCaller::A() { record("A"); }
void AdCaller::B() { record("B"); }
