#pragma once
// The remote ad configuration record: the members of the configuration
// document, in the document's order. Filled from JSON by member name, or set in
// scene data as an ApiManager field.
#include <string>

#include "platform/core/Registry.h"

struct AdsData {
  bool ads = false;             // master switch: false allows no format and skips ad start-up
  bool banner = false;          // the banner may be shown
  bool inter = false;           // interstitials may be shown
  std::string policy;           // free text, logged
  bool video = false;           // rewarded ads may be shown
  bool level_complete = false;  // an interstitial is offered between levels

  static void ReflectRecord(vt::RecordBuilder<AdsData>& b) {
    b.field("ads", &AdsData::ads)
        .field("banner", &AdsData::banner)
        .field("inter", &AdsData::inter)
        .field("policy", &AdsData::policy)
        .field("video", &AdsData::video)
        .field("level_complete", &AdsData::level_complete);
  }
};
