#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

/** [any thread] blocks for as long as the transfer takes. One HTTP(S) GET of a JSON document. The
 *  reply is untrusted: certificates are verified, redirects are not followed, the transfer gives up
 *  after 3 seconds, and a body over 1 MiB is cut off. */
class WebRequester
{
public:
  static constexpr size_t MAX_BODY = 1 << 20;
  static constexpr long TIMEOUT_SECONDS = 3;

  /** Neither text is owned: both must outlive get(). A null or empty `caFile` trusts the system's
   *  certificate store. */
  explicit WebRequester(const char* url, const char* caFile = nullptr) : mURL(url), mCAFile(caFile) {}

  /** The parsed reply, or FailureReply() after any transfer error, an oversized body or a body that
   *  is not JSON. The HTTP status is not looked at. */
  nlohmann::json get() const;

  /** The reply that stands for a failed request: {"status-code": 404}. */
  static nlohmann::json FailureReply();

  /** The JSON a reply's body holds, or FailureReply() when it holds none. Never throws. */
  static nlohmann::json ParseReply(const std::string& body);

  /** libcurl's write function: appends to the std::string at `target`; refuses (ending the transfer
   *  with an error) data that would take it past MAX_BODY. */
  static size_t WriteCallback(char* data, size_t size, size_t count, void* target);

private:
  const char* mURL;
  const char* mCAFile;
};
