/*
 * Performs one blocking GET with libcurl and turns the body into JSON. get holds the easy handle
 * through EasyDeleter, so every return frees it. WriteCallback gathers the body into a local
 * string capped at MAX_BODY. ParseReply maps unparsable text to the same FailureReply that
 * transfer errors give.
 */
#include "WebRequester.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace
{
struct EasyDeleter
{
  void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
} // namespace

nlohmann::json WebRequester::FailureReply()
{
  return {{"status-code", 404}};
}

size_t WebRequester::WriteCallback(char* data, size_t size, size_t count, void* target)
{
  auto& body = *static_cast<std::string*>(target);
  const size_t bytes = size * count;
  // The check is written as a subtraction so that body.size() + bytes cannot overflow. Returning 0
  // makes libcurl abort with a write error, which get turns into FailureReply.
  if (bytes > MAX_BODY - body.size())
    return 0;
  body.append(data, bytes);
  return bytes;
}

// Redirects are not followed and certificates are checked: libcurl's defaults, left alone.
// No signals: the request runs on a thread of its own.
nlohmann::json WebRequester::get() const
{
  const std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle || !mURL)
    return FailureReply();
  std::string body;
  CURL* curl = handle.get();
  curl_easy_setopt(curl, CURLOPT_URL, mURL);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WebRequester::WriteCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, TIMEOUT_SECONDS);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (mCAFile && *mCAFile)
    curl_easy_setopt(curl, CURLOPT_CAINFO, mCAFile);
  if (curl_easy_perform(curl) != CURLE_OK)
    return FailureReply();
  return ParseReply(body);
}

nlohmann::json WebRequester::ParseReply(const std::string& body)
{
  // With exceptions off, invalid or empty text gives a discarded value instead of throwing.
  nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  return reply.is_discarded() ? FailureReply() : reply;
}
