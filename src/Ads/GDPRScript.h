#pragma once
// Asks the user for consent to data use, beside the ad layer (nothing waits
// for it): on its first frame it refreshes the consent information, loads the
// form when one is available and shows it while consent is required; after
// each dismissal it loads a fresh form. Errors go to the error log and end it.
#include <memory>
#include <optional>

#include "platform/consent/ConsentService.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class GDPRScript : public vt::Component {
  VT_COMPONENT(GDPRScript)

  std::shared_ptr<vt::consent::ConsentForm> _consentForm;  // the form loaded last

  void Start() override;
  void OnConsentInfoUpdated(std::optional<vt::consent::FormError> error);
  void LoadConsentForm();
  void OnLoadConsentForm(std::shared_ptr<vt::consent::ConsentForm> consentForm,
                         std::optional<vt::consent::FormError> error);
  void OnShowForm(std::optional<vt::consent::FormError> error);
};
