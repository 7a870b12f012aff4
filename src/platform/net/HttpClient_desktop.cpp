#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vt::net {

namespace {

// libcurl's functions, looked up when the first request is made: the library
// and its TLS stack (about 8 MB resident) are not loaded by runs that fetch
// nothing, which is every run of the shipped configuration. Once loaded it
// stays for the rest of the process (its TLS library ends at exit).
struct CurlApi {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_cleanup)(CURLM*);
};

// The library's own name first, then the development link (a build machine).
constexpr const char* kCurlLibraries[] = {"libcurl.so.4", "libcurl.so"};

CurlApi* loadCurl(std::string& error) {
  void* lib = nullptr;
  for (const char* name : kCurlLibraries)
    if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
  if (!lib) {
    const char* why = dlerror();
    error = std::string("Cannot load the HTTP library (libcurl): ") + (why ? why : "not found");
    return nullptr;
  }
  auto api = std::make_unique<CurlApi>();
  bool all = true;
  auto find = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
    if (!fn && all) {
      all = false;
      error = std::string("The HTTP library (libcurl) has no ") + name;
    }
  };
  find(api->global_init, "curl_global_init");
  find(api->easy_init, "curl_easy_init");
  find(api->easy_setopt, "curl_easy_setopt");
  find(api->easy_getinfo, "curl_easy_getinfo");
  find(api->easy_cleanup, "curl_easy_cleanup");
  find(api->easy_strerror, "curl_easy_strerror");
  find(api->multi_init, "curl_multi_init");
  find(api->multi_add_handle, "curl_multi_add_handle");
  find(api->multi_remove_handle, "curl_multi_remove_handle");
  find(api->multi_perform, "curl_multi_perform");
  find(api->multi_poll, "curl_multi_poll");
  find(api->multi_info_read, "curl_multi_info_read");
  find(api->multi_cleanup, "curl_multi_cleanup");
  if (!all) return nullptr;  // the library stays loaded: its handle is never closed
  return api.release();
}

}  // namespace

struct HttpRequest::Transfer {
  const CurlApi* curl = nullptr;
  CURL* easy = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
};

HttpRequest::~HttpRequest() {
  if (transfer_ && transfer_->easy) transfer_->curl->easy_cleanup(transfer_->easy);
}

namespace {

long millis(double seconds) {
  if (!(seconds > 0)) return 1;
  return static_cast<long>(std::ceil(seconds * 1000));
}

std::string limitError(size_t limit) {
  return "Response body is larger than " + std::to_string(limit) + " bytes";
}

CURLM* multiOf(void* m) { return static_cast<CURLM*>(m); }

}  // namespace

size_t HttpRequest::onBody(char* data, size_t size, size_t n, void* self) {
  auto* r = static_cast<HttpRequest*>(self);
  const size_t bytes = size * n;
  if (r->body_.size() + bytes > r->maxBody_) {
    r->overLimit_ = true;
    return 0;  // makes the transfer fail with a write error
  }
  r->body_.append(data, bytes);
  return bytes;
}

size_t HttpRequest::onHeader(char* data, size_t size, size_t n, void* self) {
  auto* r = static_cast<HttpRequest*>(self);
  const size_t bytes = size * n;
  std::string_view line(data, bytes);
  // Every response (redirects included) starts with its status line; keep the last one.
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    r->statusLine_ = std::string(line);
  }
  return bytes;
}

namespace {
const CurlApi& apiOf(void* a) { return *static_cast<const CurlApi*>(a); }
}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  for (auto& r : active_)
    if (r->transfer_ && r->transfer_->easy) {
      apiOf(api_).multi_remove_handle(multiOf(multi_), r->transfer_->easy);
      apiOf(api_).easy_cleanup(r->transfer_->easy);
      r->transfer_->easy = nullptr;
    }
  active_.clear();
  if (multi_) apiOf(api_).multi_cleanup(multiOf(multi_));
  delete static_cast<CurlApi*>(api_);
}

bool HttpClient::startTransfers(std::string& error) {
  if (multi_) return true;
  if (!api_) api_ = loadCurl(error);
  if (!api_) return false;
  const CurlApi& curl = apiOf(api_);
  if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK || !(multi_ = curl.multi_init())) {
    error = "Cannot start the HTTP library (libcurl)";
    return false;
  }
  return true;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpOptions& o) {
  std::shared_ptr<HttpRequest> r(new HttpRequest());
  r->url_ = url;
  r->maxBody_ = o.maxBodyBytes;
  r->transfer_ = std::make_unique<HttpRequest::Transfer>();
  std::string why;
  if (!startTransfers(why)) {
    r->error_ = why;
    active_.push_back(r);  // reported as failed in the next poll
    return r;
  }
  const CurlApi& curl = apiOf(api_);
  r->transfer_->curl = &curl;
  CURL* e = curl.easy_init();
  r->transfer_->easy = e;
  if (!e) {
    r->error_ = "Cannot start a transfer";
    active_.push_back(r);  // reported as failed in the next poll
    return r;
  }
  curl.easy_setopt(e, CURLOPT_URL, url.c_str());
  curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // The system's certificates stay trusted through the CA folder (/etc/ssl/certs on
  // Debian); caFile replaces only the bundle file, so it adds to them.
  if (!o.caFile.empty()) curl.easy_setopt(e, CURLOPT_CAINFO, o.caFile.c_str());
  curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(o.connectTimeoutSeconds));
  curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(o.timeoutSeconds));
  curl.easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, o.lowSpeedBytesPerSecond);
  curl.easy_setopt(e, CURLOPT_LOW_SPEED_TIME, o.lowSpeedSeconds);
  curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
  curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpRequest::onBody);
  curl.easy_setopt(e, CURLOPT_WRITEDATA, r.get());
  curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpRequest::onHeader);
  curl.easy_setopt(e, CURLOPT_HEADERDATA, r.get());
  curl.easy_setopt(e, CURLOPT_ERRORBUFFER, r->transfer_->errbuf);
  curl.easy_setopt(e, CURLOPT_PRIVATE, r.get());
  if (curl.multi_add_handle(multiOf(multi_), e) != CURLM_OK) {
    curl.easy_cleanup(e);
    r->transfer_->easy = nullptr;
    r->error_ = "Cannot start a transfer";
  }
  active_.push_back(r);
  return r;
}

std::shared_ptr<HttpRequest> HttpClient::GetFile(const std::string& path, const HttpOptions& o) {
  std::shared_ptr<HttpRequest> r(new HttpRequest());
  r->url_ = path;
  r->file_ = path;
  r->maxBody_ = o.maxBodyBytes;
  active_.push_back(r);
  return r;
}

void HttpClient::finish(HttpRequest& r, int code) {
  r.done_ = true;
  if (r.overLimit_) {
    r.ok_ = false;
    r.error_ = limitError(r.maxBody_);
    r.body_.clear();
    return;
  }
  if (code != CURLE_OK) {
    r.ok_ = false;
    r.body_.clear();
    // The error buffer adds detail (the certificate problem, the host that did not
    // resolve); for a refused or timed-out connection it only adds elapsed times.
    const char* detail = r.transfer_ ? r.transfer_->errbuf : "";
    if (code == CURLE_FILESIZE_EXCEEDED) r.error_ = limitError(r.maxBody_);
    else if (code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT || !*detail)
      r.error_ = apiOf(api_).easy_strerror(static_cast<CURLcode>(code));
    else r.error_ = detail;
    return;
  }
  apiOf(api_).easy_getinfo(r.transfer_->easy, CURLINFO_RESPONSE_CODE, &r.status_);
  if (r.status_ >= 200 && r.status_ < 300) {
    r.ok_ = true;
    return;
  }
  r.ok_ = false;
  r.body_.clear();
  r.error_ = !r.statusLine_.empty() ? r.statusLine_ : "HTTP status " + std::to_string(r.status_);
}

void HttpClient::poll() {
  // Local files and requests that could not start complete here, a frame after they were made.
  for (auto& r : active_) {
    if (r->done_) continue;
    if (!r->file_.empty()) {
      r->done_ = true;
      std::ifstream f(r->file_, std::ios::binary);
      if (!f) {
        r->error_ = "Cannot read " + r->file_;
        continue;
      }
      std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      if (text.size() > r->maxBody_) {
        r->error_ = limitError(r->maxBody_);
        continue;
      }
      r->body_ = std::move(text);
      r->ok_ = true;
      r->status_ = 200;
    } else if (!r->transfer_ || !r->transfer_->easy) {
      r->done_ = true;
    }
  }
  // Requests nobody holds any more are abandoned.
  for (auto& r : active_)
    if (!r->done_ && r.use_count() == 1 && r->transfer_ && r->transfer_->easy) {
      apiOf(api_).multi_remove_handle(multiOf(multi_), r->transfer_->easy);
      r->done_ = true;
      r->error_ = "Request cancelled";
    }

  // Transfers (the library is loaded only once one was started).
  if (multi_) {
    const CurlApi& curl = apiOf(api_);
    int running = 0;
    if (!active_.empty()) curl.multi_perform(multiOf(multi_), &running);
    // A fixed-step run (headless, unpaced) simulates each frame's length instead of
    // living it. Give the network up to that length per frame, so that N frames
    // leave transfers about the time N real frames would.
    const double frameSeconds = Engine::get().options().fixedDt;
    if (running > 0 && frameSeconds > 0) {
      curl.multi_poll(multiOf(multi_), nullptr, 0, static_cast<int>(std::ceil(frameSeconds * 1000)), nullptr);
      curl.multi_perform(multiOf(multi_), &running);
    }
    int left = 0;
    while (CURLMsg* m = curl.multi_info_read(multiOf(multi_), &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      HttpRequest* r = nullptr;
      curl.easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
      curl.multi_remove_handle(multiOf(multi_), m->easy_handle);
      if (r) finish(*r, m->data.result);
    }
  }
  std::erase_if(active_, [](const std::shared_ptr<HttpRequest>& r) { return r->done_; });
}

void HttpClient::cancelAll() {
  for (auto& r : active_) {
    if (r->done_) continue;
    if (r->transfer_ && r->transfer_->easy) apiOf(api_).multi_remove_handle(multiOf(multi_), r->transfer_->easy);
    r->done_ = true;
    r->ok_ = false;
    r->error_ = "Request cancelled";
  }
  active_.clear();
}

}  // namespace vt::net
