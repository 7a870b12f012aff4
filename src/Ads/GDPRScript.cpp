/*
 * Runs a chain of callbacks in which each step starts the next: information update, form load,
 * show, and another load after the dismissal. The chain stops on an error, when no form is
 * available after the update, or when a form has loaded and consent is not required.
 */
#include "Ads/GDPRScript.h"

#include "platform/core/Log.h"

using namespace vt::consent;

VT_REGISTER(GDPRScript) { t.method("LoadConsentForm", &GDPRScript::LoadConsentForm); }

void GDPRScript::Start() {
  RequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  // The answer may arrive after this component is gone; the checked reference then makes the
  // callback do nothing.
  vt::Ref<GDPRScript> self(this);
  ConsentService::get().requestInfoUpdate(request, [self](std::optional<FormError> error) {
    if (GDPRScript* g = self.get()) g->OnConsentInfoUpdated(error);
  });
}

void GDPRScript::OnConsentInfoUpdated(std::optional<FormError> error) {
  if (error) {
    vt::Log::error(error->message);
    return;
  }
  if (ConsentService::get().isConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
  vt::Ref<GDPRScript> self(this);
  ConsentService::get().loadForm([self](std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
    if (GDPRScript* g = self.get()) g->OnLoadConsentForm(std::move(form), error);
  });
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, std::optional<FormError> error) {
  if (error) {
    vt::Log::error(error->message);
    return;
  }
  // Kept even when it is not shown now; the next successful load replaces it.
  _consentForm = std::move(consentForm);
  if (ConsentService::get().consentStatus() != ConsentStatus::Required) return;
  vt::Ref<GDPRScript> self(this);
  _consentForm->show([self](std::optional<FormError> e) {
    if (GDPRScript* g = self.get()) g->OnShowForm(e);
  });
}

void GDPRScript::OnShowForm(std::optional<FormError> error) {
  if (error) {
    vt::Log::error(error->message);
    return;
  }
  LoadConsentForm();
}
