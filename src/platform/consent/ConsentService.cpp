/*
 * Turns consent requests into queued completions: update, load and show calls append closures to
 * queue_, and input() runs them in order. simulation() fills sim_ and the stored answer on first
 * use, so it comes before code that reads them. A form then occupies the single shown_ slot until
 * it is answered or dismissed, and refreshOverlay() copies that slot's state into the overlay.
 */
#include "platform/consent/ConsentService.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/ads/Overlay.h"
#include "platform/ads/OverlayInput.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Settings.h"

namespace vt::consent {
namespace {

// Calls a copy of a handler (it may replace itself or free its owner).
template <class F, class... A>
void raise(const F& handler, A&&... args) {
  if (!handler) return;
  F copy = handler;
  copy(std::forward<A>(args)...);
}

// With preferences at /a/b/prefs.json this gives /a/b/consent.json. An empty result makes
// readFile() and writeFile() return early, so the answer lives only in answer_.
std::string defaultFile() {
  const std::string& prefs = Prefs::path();
  if (prefs.empty() || prefs == ":memory:") return {};
  std::filesystem::path p(prefs);
  return (p.parent_path() / "consent.json").string();
}

}  // namespace


// Returns the member itself, so a caller's changes last until reset() clears simLoaded_ and the
// settings are read again.
ConsentService::Simulation& ConsentService::simulation() {
  if (simLoaded_) return sim_;
  simLoaded_ = true;
  sim_ = Simulation{};
  std::string geo = Settings::getString("consent.geography", "other");
  if (geo != "eea" && geo != "other") {
    Log::error("Settings: consent.geography must be \"eea\" or \"other\"; using other");
    geo = "other";
  }
  sim_.geography = geo;
  sim_.file = Settings::getString("consent.file", defaultFile());
  readFile();
  return sim_;
}

// Drops a shown form and the queued completions without calling their handlers. Called from inside
// a completion, it doesn't stop the rest of that batch, which input() has already moved out of
// queue_.
void ConsentService::reset() {
  sim_ = Simulation{};
  simLoaded_ = false;
  updated_ = formAvailable_ = false;
  status_ = ConsentStatus::Unknown;
  answer_.reset();
  shown_.reset();
  queue_.clear();
  refreshOverlay();
}

void ConsentService::readFile() {
  answer_.reset();
  if (sim_.file.empty()) return;
  std::ifstream f(sim_.file, std::ios::binary);
  if (!f) return;  // nothing answered yet
  std::stringstream ss;
  ss << f.rdbuf();
  try {
    auto j = nlohmann::json::parse(ss.str());
    // Valid JSON of the wrong shape, such as [] or {"consent": true}, matches neither word and
    // ends in the log branch with no answer set.
    auto it = j.is_object() ? j.find("consent") : j.end();
    if (it != j.end() && *it == "granted") answer_ = true;
    else if (it != j.end() && *it == "denied") answer_ = false;
    else Log::error("Consent file " + sim_.file + ": expected {\"consent\": \"granted\" or \"denied\"}; asking again");
  } catch (const nlohmann::json::exception&) {
    Log::error("Consent file " + sim_.file + ": not valid JSON; asking again");
  }
}

void ConsentService::writeFile() {
  if (sim_.file.empty() || !answer_) return;
  // The text goes to a side file that is then renamed over the real one, so a failed write leaves
  // the previous answer in place.
  const std::string tmp = sim_.file + ".tmp";
  {
    // The inner scope closes the stream, which flushes it, before the file is renamed.
    std::ofstream f(tmp, std::ios::trunc);
    f << nlohmann::json{{"consent", *answer_ ? "granted" : "denied"}}.dump() << "\n";
    if (!f) {
      Log::error("Consent file " + sim_.file + ": cannot be written");
      return;
    }
  }
  ::chmod(tmp.c_str(), 0600);
  if (std::rename(tmp.c_str(), sim_.file.c_str()) != 0) Log::error("Consent file " + sim_.file + ": cannot be written");
}

void ConsentService::requestInfoUpdate(const RequestParameters&, std::function<void(std::optional<FormError>)> done) {
  simulation();
  // The closure reads sim_ when it runs, so changes made after the request still count. On an
  // update error, status_ and updated_ keep their earlier values.
  post([this, done] {
    if (sim_.updateError) return raise(done, sim_.updateError);
    updated_ = true;
    formAvailable_ = sim_.formAvailable;
    // Obtained means answered, not agreed: in "eea" a stored "denied" gives Obtained, and no
    // answer gives Required.
    if (sim_.geography == "eea") status_ = answer_ ? ConsentStatus::Obtained : ConsentStatus::Required;
    else status_ = ConsentStatus::NotRequired;
    raise(done, std::nullopt);
  });
}

void ConsentService::loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
  simulation();
  // The checks wait for the queue, so an update requested just before in the same frame has
  // already set updated_ when they run.
  post([this, done] {
    if (!updated_) return raise(done, nullptr, FormError{1, "Consent information has not been updated"});
    if (!formAvailable_) return raise(done, nullptr, FormError{2, "No consent form is available"});
    if (sim_.loadError) return raise(done, nullptr, sim_.loadError);
    raise(done, std::make_shared<ConsentForm>(), std::nullopt);
  });
}

void ConsentForm::show(std::function<void(std::optional<FormError>)> onDismissed) {
  ConsentService& s = ConsentService::get();
  // Refusals are queued too, so the handler never runs inside show(). They leave used_ false, and
  // the same form can be tried again.
  auto fail = [&](FormError e) { s.post([onDismissed, e] { raise(onDismissed, e); }); };
  if (used_) return fail({3, "This consent form has already been shown"});
  if (s.shown_) return fail({4, "Another consent form is showing"});
  if (s.simulation().showError) return fail(*s.simulation().showError);
  used_ = true;
  onDismissed_ = std::move(onDismissed);
  // Holds the form alive even if the caller drops its pointer. shared_from_this() needs the form
  // to be owned by a shared_ptr, as loadForm() makes it.
  s.shown_ = shared_from_this();
  s.refreshOverlay();
}

// Needs a shown form, since it is dereferenced. The slot is emptied before the handler is queued,
// so that handler can show another form.
void ConsentService::closeForm(std::optional<FormError> error) {
  auto form = std::move(shown_);
  shown_.reset();
  refreshOverlay();
  auto cb = form->onDismissed_;
  post([cb, error] { raise(cb, error); });
}

bool ConsentService::answer(bool consent) {
  if (!shown_) return false;
  answer_ = consent;
  // Comes after answer_ is set, because that is what gets written. A failed write is only logged,
  // and the answer still holds in memory.
  writeFile();
  status_ = ConsentStatus::Obtained;
  closeForm(std::nullopt);
  return true;
}

// Leaves answer_ and status_ alone, so a Required status stays Required; the handler gets no
// error.
bool ConsentService::dismiss() {
  if (!shown_) return false;
  closeForm(std::nullopt);
  return true;
}

bool ConsentService::press(Vec2 p) {
  if (!shown_) return false;
  const auto& f = ads::Overlay::current().consentForm;
  if (f.consentButton.contains(p)) answer(true);
  else if (f.doNotConsentButton.contains(p)) answer(false);
  // A press outside both buttons is still consumed and the form stays open.
  return true;
}

void ConsentService::input() {
  // Taking the whole batch first lets completions post more work without changing the vector being
  // walked; that work waits for the next input().
  auto q = std::move(queue_);
  queue_.clear();
  for (auto& f : q) f();
}

void ConsentService::refreshOverlay() {
  auto& f = ads::Overlay::mutableCurrent().consentForm;
  // Starts from a blank view so nothing of an earlier form remains. Call this after every change
  // to shown_.
  f = ads::ConsentFormView{};
  if (!shown_) return;
  f.shown = true;
  f.title = "Your privacy";
  f.text =
      "This game shows test ads. With your consent, ad partners may use data from this device "
      "to choose and measure the ads you see. Without it you still get ads, chosen without that "
      "data.";
}

namespace {
// The form lies over the ads: the ad layer hands it presses and clicks first.
[[maybe_unused]] const bool registered = (ads::setTopLayer({
    [] { return ConsentService::get().formShown(); },
    [](Vec2 p) { return ConsentService::get().press(p); },
    [](const std::string& method) {
      // 1 means the answer was taken, 0 that no form was shown, and -1 that the name is not one of
      // the form's.
      if (method == "Consent") return ConsentService::get().answer(true) ? 1 : 0;
      if (method == "DoNotConsent") return ConsentService::get().answer(false) ? 1 : 0;
      return -1;
    },
    []() -> EngineSystem* { return &ConsentService::get(); },
  }), true);
}  // namespace

}  // namespace vt::consent
