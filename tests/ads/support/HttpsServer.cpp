/*
 * Runs a small HTTPS server on the loopback address whose answers the test can change while it
 * runs. The constructor makes a key and certificate, writes the certificate to a PEM file,
 * registers two GET routes, binds a free port and returns once the listener thread is running.
 * Handlers run on the server's threads while the test sets answers from its own, so both take m_
 * around the answer fields and the request count. A stalled handler sleeps on cv_ until
 * stall(false), the destructor or a 60-second limit releases it.
 */
#include "ads/support/HttpsServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace vt::test {
namespace {

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so ext still has to be freed here.
void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A self-signed P-256 certificate for 127.0.0.1 and localhost, valid for a day.
void makeCertificate(EVP_PKEY*& key, X509*& cert) {
  key = EVP_EC_gen("P-256");
  cert = X509_new();
  if (!key || !cert) throw std::runtime_error("certificate");
  // The stored value 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("vantorel test"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  // Signing comes last because the signature covers the fields and extensions set above.
  if (!X509_sign(cert, key, EVP_sha256())) throw std::runtime_error("certificate signature");
}

}  // namespace

TempDir::TempDir() {
  char tmpl[] = "/tmp/vt-ads-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  path = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

HttpsServer::HttpsServer() {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  makeCertificate(key, cert);
  char tmpl[] = "/tmp/vt-https-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  dir_ = tmpl;
  caFile_ = dir_ + "/ca.pem";
  if (FILE* f = std::fopen(caFile_.c_str(), "w")) {
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
  server_ = std::make_unique<httplib::SSLServer>(cert, key);
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!server_->is_valid()) throw std::runtime_error("https server");
  server_->Get("/vantorel.json", [this](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(m_);
    ++requests_;
    // The wait releases m_, so the test can call answer() or requests() meanwhile. A stalled
    // request is already counted, and it gets the answer in force when it wakes.
    cv_.wait_for(lock, std::chrono::seconds(60), [this] { return !stall_ || stopping_; });
    res.status = status_;
    if (!chunked_) {
      res.set_content(body_, "application/json");
      return;
    }
    // The provider runs after this handler has returned and dropped the lock, so it holds its own
    // copy of the body. A 1200-byte body goes out as 512, 512 and 176 bytes, then offset 1200 ends
    // it.
    auto body = std::make_shared<std::string>(body_);
    res.set_chunked_content_provider("application/json", [body](size_t offset, httplib::DataSink& sink) {
      if (offset >= body->size()) {
        sink.done();
        return true;
      }
      const size_t n = std::min<size_t>(512, body->size() - offset);
      return sink.write(body->data() + offset, n);
    });
  });
  server_->Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(m_);
    res.status = 302;
    res.set_header("Location", location_);
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("bind");
  server_->set_keep_alive_max_count(1);  // one request per connection: stop() never waits on an idle one
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() only stops a server that is running.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpsServer::~HttpsServer() {
  {
    // Changed under the lock so that a handler about to sleep cannot miss the wake-up and hold up
    // the shutdown until its time limit.
    std::lock_guard lock(m_);
    stopping_ = true;
  }
  cv_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void HttpsServer::answer(int status, std::string body, bool chunked) {
  std::lock_guard lock(m_);
  status_ = status;
  body_ = std::move(body);
  chunked_ = chunked;
}

void HttpsServer::redirect(std::string location) {
  std::lock_guard lock(m_);
  location_ = std::move(location);
}

void HttpsServer::stall(bool on) {
  {
    std::lock_guard lock(m_);
    stall_ = on;
  }
  cv_.notify_all();
}

int HttpsServer::requests() const {
  std::lock_guard lock(m_);
  return requests_;
}

int closedPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back; the socket is closed
  // without ever listening.
  a.sin_port = 0;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

}  // namespace vt::test
