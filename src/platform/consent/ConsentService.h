#pragma once
// The consent service: a simulated consent platform that decides whether the
// user must be asked, keeps the answer in its own file, and draws its form
// through the ad layer's Overlay. Completions run on the main thread in a
// later frame (its pump is an engine system, input phase).
//
// Settings: consent.geography "eea" (consent is required until the user has
// answered) or "other" (not required; the form can still be loaded);
// consent.file, where the answer is kept (default: consent.json beside the
// preference store; in memory when that store is).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Service.h"

namespace vt::consent {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

struct RequestParameters {
  bool tagForUnderAgeOfConsent = false;
};

struct FormError {
  int code = 0;
  std::string message;
};

class ConsentService;

// A loaded form; it can be shown once.
class ConsentForm : public std::enable_shared_from_this<ConsentForm> {
 public:
  // Shows the form; onDismissed runs in a later frame once the user has answered
  // (or the form was dismissed), with an error when it could not be shown.
  void show(std::function<void(std::optional<FormError>)> onDismissed);
  bool used() const { return used_; }

 private:
  friend class ConsentService;
  bool used_ = false;
  std::function<void(std::optional<FormError>)> onDismissed_;
};

// Owned by the runtime.
class ConsentService : public Service<ConsentService>, public EngineSystem {
 public:
  ConsentService() = default;
  static ConsentService& get() { return current(); }

  // How the simulated service behaves. Read from the settings at first use after
  // reset(); tests may change it afterwards.
  struct Simulation {
    std::string geography = "other";        // "eea" or "other"
    bool formAvailable = true;
    std::optional<FormError> updateError;   // every update fails with it
    std::optional<FormError> loadError;     // every form load fails with it
    std::optional<FormError> showError;     // every show fails with it
    std::string file;                       // where the answer is kept; empty: memory
  };
  Simulation& simulation();

  // Refreshes the consent information; done runs in a later frame.
  void requestInfoUpdate(const RequestParameters& params, std::function<void(std::optional<FormError>)> done);
  // After an update: whether a form can be loaded.
  bool isConsentFormAvailable() const { return updated_ && formAvailable_; }
  ConsentStatus consentStatus() const { return status_; }
  // Loads a form; done runs in a later frame with the form or an error.
  void loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done);

  // The user's answer on the form that is shown; false when none is shown.
  bool answer(bool consent);
  // The form goes away without an answer (the app was sent away, say).
  bool dismiss();
  // A press at a reference-window point; true when the form took it (a shown
  // form takes every press).
  bool press(Vec2 reference);
  bool formShown() const { return static_cast<bool>(shown_); }
  // The stored answer: consented (true), declined (false), or none.
  std::optional<bool> storedAnswer() const { return answer_; }

  void input() override;
  // Tests: forget everything in memory (the file is left alone).
  void reset();

 private:
  friend class ConsentForm;
  void post(std::function<void()> f) { queue_.push_back(std::move(f)); }
  void closeForm(std::optional<FormError> error);
  void readFile();
  void writeFile();
  void refreshOverlay();

  Simulation sim_;
  bool simLoaded_ = false;
  bool updated_ = false;
  bool formAvailable_ = false;
  ConsentStatus status_ = ConsentStatus::Unknown;
  std::optional<bool> answer_;
  std::shared_ptr<ConsentForm> shown_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace vt::consent
