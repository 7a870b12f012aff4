#pragma once
// Fetches the remote ad configuration once, on its first frame, and applies it:
// starts the ad layer when ads are on, shows or hides the ad-related entities
// and sets IsAD. Every ad decision reads the derived flags below when it is made.
//
// Where the document comes from (settings): config_host ("host" or
// "host:port") gives https://HOST/vantorel.json, trusted through the system's
// certificates and config_ca_file; without config_host it is config_file, by
// default the document shipped in assets/config. Limits: config_max_bytes
// (65536), config_connect_timeout_seconds (5), config_timeout_seconds (10).
#include <string>
#include <vector>

#include "Ads/AdsData.h"
#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/core/Sequence.h"

class ApiManager : public vt::Component {
  VT_COMPONENT(ApiManager)

  // The most recently created ApiManager.
  static inline vt::Ref<ApiManager> instance;

  AdsData adsData;                       // the configuration in force
  std::vector<vt::Ref<vt::Entity>> obgList;  // ad-related entities shown or hidden after the fetch
  bool IsAD = false;                     // ad offers may be shown (the knife store's ad button)

  bool is_banner() const { return adsData.ads && adsData.banner; }
  bool is_inter() const { return adsData.ads && adsData.inter; }
  bool is_videoAd() const { return adsData.ads && adsData.video; }
  bool is_level_complete() const { return adsData.ads && adsData.level_complete; }

  void Awake() override;
  void Start() override;

  // Reads a configuration document into a fresh record; false with the reason
  // when the text is not a JSON object whose known members have the right types.
  static bool ReadAdsData(const std::string& text, AdsData& out, std::string& why);

 private:
  vt::Sequence FetchConfig();
};
