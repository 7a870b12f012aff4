// The remote ad configuration document: any bytes give a record or a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Ads/ApiManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AdsData record;
  std::string why;
  ApiManager::ReadAdsData(std::string(reinterpret_cast<const char*>(data), size), record, why);
  return 0;
}
