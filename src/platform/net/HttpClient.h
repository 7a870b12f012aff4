#pragma once
// HTTP GET over TLS without blocking a frame. Transfers run inside libcurl's
// multi interface; HttpClient::poll (an engine system, once per frame in the
// input phase) drives them, so a request sent in one frame completes in a
// later one, on the main thread.
//
//   auto req = vt::net::HttpClient::get().Get("https://example.test/doc.json", options);
//   vt::WaitUntil done{[req] { return req->isDone(); }};  // named: see Sequence.h
//   co_await done;
//   if (req->succeeded()) use(req->text()); else Log::error(req->error());
//
// Only https is spoken (redirects too); peer and host verification stay on.
// In fixed-step runs (Engine options fixedDt > 0) a frame with transfers
// running waits for network activity up to that step, never longer.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Service.h"

namespace vt::net {

struct HttpOptions {
  double connectTimeoutSeconds = 5;  // to have a connection (TCP and TLS)
  double timeoutSeconds = 10;        // the whole transfer
  size_t maxBodyBytes = 64 * 1024;   // a longer body fails the transfer
  std::string caFile;                // extra trusted certificates (PEM), beside the system's
  long lowSpeedBytesPerSecond = 1;   // slower than this for lowSpeedSeconds fails the transfer
  long lowSpeedSeconds = 5;
};

// One request. Read it on the main thread; its state changes only inside poll().
class HttpRequest {
 public:
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& url() const { return url_; }
  bool isDone() const { return done_; }
  // The transfer completed and the server answered with a 2xx status.
  bool succeeded() const { return done_ && ok_; }
  long status() const { return status_; }               // 0 when there was no answer
  const std::string& text() const { return body_; }     // the response body
  // Why the request failed: the transfer's error ("Couldn't connect to server",
  // "SSL certificate problem: ..."), the status line of an error answer
  // ("HTTP/1.1 404 Not Found"), or the body limit. Empty on success.
  const std::string& error() const { return error_; }

 private:
  friend class HttpClient;
  struct Transfer;
  HttpRequest() = default;
  static size_t onBody(char* data, size_t size, size_t n, void* self);
  static size_t onHeader(char* data, size_t size, size_t n, void* self);
  std::string url_;
  std::string body_;
  std::string error_;
  std::string statusLine_;
  long status_ = 0;
  bool done_ = false;
  bool ok_ = false;
  bool overLimit_ = false;
  size_t maxBody_ = 0;
  std::string file_;  // requests answered from a local file
  std::unique_ptr<Transfer> transfer_;
};

// Owned by the runtime; requests still running when it ends are dropped.
class HttpClient : public Service<HttpClient>, public EngineSystem {
 public:
  HttpClient();
  static HttpClient& get() { return current(); }
  ~HttpClient() override;

  // Starts a GET of url (https only). The request reports in a later frame.
  std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpOptions& options = {});
  // A request answered from a local file instead of the network (the shipped
  // default of a remote document), with the same body limit, reported in a
  // later frame like a transfer.
  std::shared_ptr<HttpRequest> GetFile(const std::string& path, const HttpOptions& options = {});

  // Drives the transfers and completes finished requests. Never blocks (beyond
  // the fixed step of a fixed-step run).
  void poll();
  // Requests still running.
  size_t pending() const { return active_.size(); }
  // Abandons every running request (each completes as failed, "Request cancelled").
  void cancelAll();

  void input() override { poll(); }

 private:
  void finish(HttpRequest& r, int curlCode);
#if !defined(__EMSCRIPTEN__)
  // The HTTP library, loaded with the first request (most runs make none).
  bool startTransfers(std::string& error);
  void* api_ = nullptr;
  void* multi_ = nullptr;
#endif
  std::vector<std::shared_ptr<HttpRequest>> active_;
};

}  // namespace vt::net
