/*
 * Sends one request for the ad configuration, checks the answer and puts it in force. Start runs
 * FetchConfig as a sequence: sendConfigRequest picks the source and limits from the settings,
 * ReadAdsData turns the text into a record, and only a record that was read without error replaces
 * adsData. The flags derived from adsData change at that moment, before GoogleAds is started and
 * the listed entities are switched. A failed request or a rejected document leaves adsData, the
 * entities and IsAD as they were.
 */
#include "Ads/ApiManager.h"

#include <cmath>

#include "Ads/GoogleAds.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"

using vt::Log;
using vt::Settings;

VT_REGISTER(ApiManager) {
  t.field("adsData", &ApiManager::adsData).field("obgList", &ApiManager::obgList).field("IsAD", &ApiManager::IsAD);
}

namespace {

std::string boolText(bool b) { return b ? "True" : "False"; }

// "host" or "host:port": letters, digits, dots and hyphens, or a bracketed IPv6 address.
bool validHost(const std::string& h) {
  if (h.empty() || h.size() > 255) return false;
  size_t i = 0;
  if (h[0] == '[') {
    size_t close = h.find(']');
    // A missing bracket and the empty pair "[]" are both refused.
    if (close == std::string::npos || close == 1) return false;
    for (size_t k = 1; k < close; ++k)
      if (!std::isxdigit(static_cast<unsigned char>(h[k])) && h[k] != ':' && h[k] != '.') return false;
    i = close + 1;
  } else {
    while (i < h.size() && h[i] != ':') {
      unsigned char c = static_cast<unsigned char>(h[i]);
      if (!std::isalnum(c) && c != '.' && c != '-') return false;
      ++i;
    }
    if (i == 0) return false;
  }
  if (i == h.size()) return true;
  // After the host only a colon and one to five characters may follow, so "host:" and "[::1]x" are
  // refused. The length limit also keeps the port sum below from overflowing.
  if (h[i] != ':' || i + 1 == h.size() || h.size() - i - 1 > 5) return false;
  long port = 0;
  for (size_t k = i + 1; k < h.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(h[k]))) return false;
    port = port * 10 + (h[k] - '0');
  }
  // The digits of "443" build up as 4, 44, 443; "0" and "65536" pass the length limit but fail
  // here.
  return port >= 1 && port <= 65535;
}

double positiveSetting(const char* key, double def) {
  double v = Settings::getNumber(key, def);
  // Written as !(v > 0) so that NaN, which compares false, is caught too; infinity needs the
  // isfinite test.
  if (!(v > 0) || !std::isfinite(v)) {
    Log::error(std::string("Settings: ") + key + " must be more than 0; using " + std::to_string(static_cast<long>(def)));
    return def;
  }
  return v;
}

std::shared_ptr<vt::net::HttpRequest> sendConfigRequest() {
  vt::net::HttpOptions o;
  o.maxBodyBytes = static_cast<size_t>(positiveSetting("config_max_bytes", 65536));
  o.connectTimeoutSeconds = positiveSetting("config_connect_timeout_seconds", 5);
  o.timeoutSeconds = positiveSetting("config_timeout_seconds", 10);
  o.caFile = Settings::getString("config_ca_file", "");
  std::string host = Settings::getString("config_host", "");
  // The host is pasted into the URL, so a value with a slash or a space in it is refused. Clearing
  // it leads to the file branch below, as if no host were set.
  if (!host.empty() && !validHost(host)) {
    Log::error("Settings: config_host must be a host name or host:port, got \"" + host +
               "\"; using the built-in ad configuration");
    host.clear();
  }
  auto& http = vt::net::HttpClient::get();
  if (!host.empty()) return http.Get("https://" + host + "/vantorel.json", o);
  std::string file = Settings::getString("config_file", "");
  return http.GetFile(file.empty() ? vt::Assets::path("config/vantorel.json") : file, o);
}

}  // namespace

bool ApiManager::ReadAdsData(const std::string& text, AdsData& out, std::string& why) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    why = "the document is empty";
    return false;
  }
  vt::json j;
  try {
    j = vt::json::parse(text);
  } catch (const vt::json::parse_error& e) {
    why = "not valid JSON (at byte " + std::to_string(e.byte) + ")";
    return false;
  } catch (const vt::json::exception& e) {  // a number too large for any type, and the like
    why = std::string("not valid JSON (") + e.what() + ")";
    return false;
  }
  // Filled apart from out, so a document that fails halfway leaves the caller's record untouched.
  AdsData fresh;
  vt::LoadContext ctx;
  ctx.strict = false;  // other members are ignored, missing ones stay false
  try {
    vt::readFields(vt::recordFields<AdsData>(), &fresh, j, ctx, "the ad configuration");
  } catch (const vt::LoadError& e) {
    why = e.what();
    return false;
  }
  out = fresh;
  return true;
}

void ApiManager::Awake() { instance = this; }

void ApiManager::Start() { StartSequence(FetchConfig()); }

vt::Sequence ApiManager::FetchConfig() {
  auto request = sendConfigRequest();
  // A named awaiter: GCC 12 destroys a temporary one in co_await twice.
  vt::WaitUntil done{[request] { return request->isDone(); }};
  co_await done;
  if (!request->succeeded()) {
    Log::error("Failed to fetch data from API: " + request->error());
    co_return;
  }
  AdsData fetched;
  std::string why;
  if (!ReadAdsData(request->text(), fetched, why)) {
    Log::error("The ad configuration was rejected: " + why);
    co_return;
  }
  // Set before AdsInit, because GoogleAds reads these flags through ApiManager when it decides
  // whether an ad may be shown.
  adsData = fetched;
  Log::info("Ads value: " + boolText(adsData.ads));
  Log::info("Banner value: " + boolText(adsData.banner));
  Log::info("Inter value: " + boolText(adsData.inter));
  Log::info("Policy: " + adsData.policy);
  Log::info("Video value: " + boolText(adsData.video));
  if (adsData.ads) {
    if (GoogleAds* g = GoogleAds::instance.get()) g->AdsInit();
    else Log::error("No GoogleAds component to start the ads with");
    for (auto& e : obgList) {
      IsAD = true;
      if (e) e->SetActive(true);
    }
  } else {
    for (auto& e : obgList) {
      IsAD = false;
      if (e) e->SetActive(false);
    }
  }
}
