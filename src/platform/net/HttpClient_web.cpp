// HttpClient in the browser: each request is a fetch (the browser speaks TLS
// and applies CORS as the server allows), completed in poll() on the main thread.
#include <emscripten/fetch.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/net/HttpClient.h"

namespace vt::net {

// Lives on the heap at a fixed address because the fetch holds a pointer to finished; it must
// outlive the fetch.
struct HttpRequest::Transfer {
  emscripten_fetch_t* fetch = nullptr;
  bool finished = false;  // the fetch reported (success or error)
};

HttpRequest::~HttpRequest() {
  // Code that closes a fetch earlier also sets the pointer to null, so it is not closed twice.
  if (transfer_ && transfer_->fetch) emscripten_fetch_close(transfer_->fetch);
}

namespace {
std::string limitError(size_t limit) { return "Response body is larger than " + std::to_string(limit) + " bytes"; }

void onDone(emscripten_fetch_t* f) { *static_cast<bool*>(f->userData) = true; }  // the transfer's finished flag
}  // namespace


HttpClient::HttpClient() = default;

// Marks running requests as done, so a holder that outlives the client does not wait for ever.
HttpClient::~HttpClient() { cancelAll(); }

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpOptions& o) {
  std::shared_ptr<HttpRequest> r(new HttpRequest());
  r->url_ = url;
  r->maxBody_ = o.maxBodyBytes;
  // A prefix test that respects case. A refused request gets no transfer, and the next poll
  // reports it with this error.
  if (url.rfind("https://", 0) != 0) {
    r->error_ = "Protocol not supported (only https)";
    active_.push_back(r);
    return r;
  }
  r->transfer_ = std::make_unique<HttpRequest::Transfer>();
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  // Seconds to milliseconds, 2.5 giving 2500. Zero or less becomes 1, since 0 would mean no
  // timeout.
  attr.timeoutMSecs = static_cast<unsigned long>(o.timeoutSeconds > 0 ? o.timeoutSeconds * 1000 : 1);
  attr.userData = &r->transfer_->finished;
  attr.onsuccess = onDone;
  attr.onerror = onDone;
  r->transfer_->fetch = emscripten_fetch(&attr, url.c_str());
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

// Needs an open fetch that has reported; poll checks both before calling.
void HttpClient::finish(HttpRequest& r, int) {
  emscripten_fetch_t* f = r.transfer_->fetch;
  r.done_ = true;
  r.status_ = f->status;
  if (f->status >= 200 && f->status < 300) {
    // The size is checked once the whole body is in memory. A body of exactly maxBody_ bytes
    // passes.
    if (f->numBytes > r.maxBody_) {
      r.error_ = limitError(r.maxBody_);
    } else {
      r.body_.assign(f->data, static_cast<size_t>(f->numBytes));
      r.ok_ = true;
    }
  } else if (f->status == 0) {
    r.error_ = "Couldn't connect to server (the fetch failed: network, TLS, CORS or timeout)";
  } else {
    r.error_ = "HTTP status " + std::to_string(f->status) + (f->statusText[0] ? std::string(" ") + f->statusText : "");
  }
  // Closing frees the data and status text, so it comes after both were copied.
  emscripten_fetch_close(f);
  r.transfer_->fetch = nullptr;
}

void HttpClient::poll() {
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
    } else if (!r->transfer_ || !r->transfer_->fetch) {
      // Keeps the error set in Get; ok_ is still false.
      r->done_ = true;
    } else if (r.use_count() == 1) {
      emscripten_fetch_close(r->transfer_->fetch);  // nobody holds it any more
      r->transfer_->fetch = nullptr;
      r->done_ = true;
      r->error_ = "Request cancelled";
    } else if (r->transfer_->finished) {
      finish(*r, 0);
    }
  }
  // Removal waits until the loop is over, as erasing inside it would break the iteration. Callers
  // keep their finished requests through their own pointers.
  std::erase_if(active_, [](const std::shared_ptr<HttpRequest>& r) { return r->done_; });
}

void HttpClient::cancelAll() {
  for (auto& r : active_) {
    if (r->done_) continue;
    if (r->transfer_ && r->transfer_->fetch) {
      emscripten_fetch_close(r->transfer_->fetch);
      r->transfer_->fetch = nullptr;
    }
    // Set by hand because poll will not see these requests again once active_ is cleared.
    r->done_ = true;
    r->ok_ = false;
    r->error_ = "Request cancelled";
  }
  active_.clear();
}

}  // namespace vt::net
