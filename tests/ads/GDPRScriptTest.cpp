// The consent step against the simulated consent service: when the form is
// loaded and shown, what is logged, and what the service keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Ads/GDPRScript.h"
#include "ads/support/AdsWorld.h"
#include "ads/support/HttpsServer.h"
#include "platform/ads/Overlay.h"
#include "platform/consent/ConsentService.h"

using namespace vt;
using consent::ConsentService;
using consent::ConsentStatus;
using consent::FormError;
using nlohmann::json;

namespace {

const char* kScene = R"({"entities": [{"name": "Consent", "components": [{"type": "GDPRScript"}]}]})";

// Dismiss closes the form without an answer. Nothing goes with the rows where no form appears, so
// answering is not tried without one.
enum class Then { Nothing, Consent, DoNotConsent, Dismiss };

struct ConsentCase {
  const char* name;
  std::string geography;
  std::string stored;  // the consent file before the run ("" for none)
  bool formAvailable;
  // Failures injected into the simulated service, one per step: update, load, show. An empty one
  // injects nothing.
  std::optional<FormError> updateError, loadError, showError;
  Then then;                          // what the user does with a shown form
  bool formShownFirst;                // the form is on screen after the first steps
  // Held and shown are separate: a form is loaded whenever one is available but shown only while
  // consent is required, so NotRequired ends with a held form that was never on screen.
  bool formHeld;                      // _consentForm holds a form at the end
  bool formShownAtEnd;
  ConsentStatus status;
  std::vector<std::string> log;
  // Empty when no consent file was written, as after a dismissal or a failure.
  std::string storedAfter;            // the consent file's answer at the end
};
void PrintTo(const ConsentCase& c, std::ostream* o) { *o << c.name; }

// An answer does not end the cycle. After consent or refusal a fresh form is loaded and held, but
// the status is Obtained and it stays hidden; after a dismissal the status is still Required, so
// the fresh form comes up again. The failing rows stop at different depths: a failed update leaves
// the status Unknown and no form, a failed load leaves Required and no form, a failed show leaves
// Required with the form held.
std::vector<ConsentCase> cases() {
  const FormError offline{2, "Consent information could not be updated: no network connection"};
  return {
      {"RequiredThenConsent", "eea", "", true, {}, {}, {}, Then::Consent, true, true, false, ConsentStatus::Obtained, {},
       "granted"},
      {"RequiredThenDoNotConsent", "eea", "", true, {}, {}, {}, Then::DoNotConsent, true, true, false,
       ConsentStatus::Obtained, {}, "denied"},
      {"DismissedWhileStillRequiredIsShownAgain", "eea", "", true, {}, {}, {}, Then::Dismiss, true, true, true,
       ConsentStatus::Required, {}, ""},
      {"AnsweredBeforeIsNotAskedAgain", "eea", "denied", true, {}, {}, {}, Then::Nothing, false, true, false,
       ConsentStatus::Obtained, {}, "denied"},
      {"NotRequiredLoadsButDoesNotShow", "other", "", true, {}, {}, {}, Then::Nothing, false, true, false,
       ConsentStatus::NotRequired, {}, ""},
      {"NoFormAvailable", "eea", "", false, {}, {}, {}, Then::Nothing, false, false, false, ConsentStatus::Required, {},
       ""},
      {"UpdateFails", "eea", "", true, offline, {}, {}, Then::Nothing, false, false, false, ConsentStatus::Unknown,
       {"error " + offline.message}, ""},
      {"LoadFails", "eea", "", true, {}, FormError{5, "The consent form could not be loaded"}, {}, Then::Nothing, false,
       false, false, ConsentStatus::Required, {"error The consent form could not be loaded"}, ""},
      {"ShowFails", "eea", "", true, {}, {}, FormError{6, "The consent form could not be shown"}, Then::Nothing, false,
       true, false, ConsentStatus::Required, {"error The consent form could not be shown"}, ""},
  };
}

// A missing file gives an empty string and a file without a consent member gives ?, so the two
// cannot be confused. Invalid JSON throws and fails the test.
std::string storedAnswer(const std::string& file) {
  std::ifstream f(file);
  if (!f) return "";
  std::stringstream ss;
  ss << f.rdbuf();
  return json::parse(ss.str()).value("consent", "?");
}

class Consent : public ::testing::TestWithParam<ConsentCase> {};

TEST_P(Consent, FormLoadedShownAndAnswered) {
  const ConsentCase& c = GetParam();
  test::TempDir dir;
  test::AdsWorld w;
  const std::string file = dir.file("consent.json");
  if (!c.stored.empty()) std::ofstream(file) << json{{"consent", c.stored}}.dump();
  w.settings({{"consent", {{"geography", c.geography}, {"file", file}}}});
  // A reference, because the changes must reach the service itself. They come before the scene
  // loads, since the first update follows it within frames.
  auto& sim = ConsentService::get().simulation();
  sim.formAvailable = c.formAvailable;
  sim.updateError = c.updateError;
  sim.loadError = c.loadError;
  sim.showError = c.showError;
  ASSERT_TRUE(w.loadScene(kScene));
  w.frames(5);  // update, then load, each a frame later
  EXPECT_EQ(ads::Overlay::current().consentForm.shown, c.formShownFirst);
  EXPECT_EQ(ConsentService::get().formShown(), c.formShownFirst);
  switch (c.then) {
    case Then::Consent: EXPECT_TRUE(ConsentService::get().answer(true)); break;
    case Then::DoNotConsent: EXPECT_TRUE(ConsentService::get().answer(false)); break;
    case Then::Dismiss: EXPECT_TRUE(ConsentService::get().dismiss()); break;
    case Then::Nothing: break;
  }
  w.frames(5);  // dismissal, then the fresh form
  auto* g = w.w.entity("Consent")->GetComponent<GDPRScript>();
  EXPECT_EQ(static_cast<bool>(g->_consentForm), c.formHeld);
  EXPECT_EQ(ConsentService::get().formShown(), c.formShownAtEnd);
  EXPECT_EQ(ConsentService::get().consentStatus(), c.status);
  // Rows without an injected error expect an empty log, so a given or refused consent must stay
  // silent.
  EXPECT_EQ(w.log(), c.log) << w.logText();
  EXPECT_EQ(storedAnswer(file), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, Consent, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Refusing must be as easy to reach as consenting: both buttons share width, height and vertical
// position, so only x may differ.
TEST(ConsentForm, ShowsBothChoicesAlike) {
  test::AdsWorld w;
  w.settings({{"consent", {{"geography", "eea"}}}});
  ASSERT_TRUE(w.loadScene(kScene));
  w.frames(5);
  const auto& f = ads::Overlay::current().consentForm;
  ASSERT_TRUE(f.shown);
  EXPECT_FALSE(f.title.empty());
  EXPECT_FALSE(f.text.empty());
  EXPECT_EQ(f.consentLabel, "Consent");
  EXPECT_EQ(f.doNotConsentLabel, "Do not consent");
  EXPECT_EQ(f.consentButton.w, f.doNotConsentButton.w);
  EXPECT_EQ(f.consentButton.h, f.doNotConsentButton.h);
  EXPECT_EQ(f.consentButton.y, f.doNotConsentButton.y);
}

TEST(ConsentSettings, BadGeographyAndBadFileAreNamedAndAskAgain) {
  test::TempDir dir;
  test::AdsWorld w;
  // Broken before the scene loads, to show that an unreadable consent file is reported and treated
  // as no answer.
  std::ofstream(dir.file("consent.json")) << "{not json";
  w.settings({{"consent", {{"geography", "mars"}, {"file", dir.file("consent.json")}}}});
  ASSERT_TRUE(w.loadScene(kScene));
  w.frames(5);
  EXPECT_EQ(w.log(), (std::vector<std::string>{
                         "error Settings: consent.geography must be \"eea\" or \"other\"; using other",
                         "error Consent file " + dir.file("consent.json") + ": not valid JSON; asking again"}));
  // The bad geography fell back to other, where no consent is required, so the lost answer leads
  // to NotRequired and not to Required.
  EXPECT_EQ(ConsentService::get().consentStatus(), ConsentStatus::NotRequired);
}

}  // namespace
