#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

/** One supporters request run off the interface thread. The reply is handed to the reply function
 *  on the main run loop, so the editor keeps drawing meanwhile; after Cancel() it is dropped. */
class SupportersRequest
{
public:
  using ReplyFunc = std::function<void(nlohmann::json reply)>;

  /** [main thread] Fetches `url` (trusting `caFile` when not empty, see WebRequester) on a thread
   *  of its own; `onReply` runs on the main run loop unless the request is cancelled first. */
  static std::shared_ptr<SupportersRequest> Start(std::string url, std::string caFile, ReplyFunc onReply);

  /** [main thread] The reply function will not run. */
  void Cancel() { mCancelled = true; }
  /** [main thread] True until the reply has been handed over or the request cancelled. */
  bool IsPending() const { return !mDelivered && !mCancelled; }

  /** Process exit and unloading wait for requests still in flight (at most the timeout). */
  static void WaitForAll();

  explicit SupportersRequest(ReplyFunc onReply) : mOnReply(std::move(onReply)) {}

private:
  static void Fetch(std::shared_ptr<SupportersRequest> request, std::string url, std::string caFile);
  /** [any thread] Queues the delivery on the main run loop. */
  static void Post(std::shared_ptr<SupportersRequest> request);
  /** [main thread] */
  void Deliver();

  ReplyFunc mOnReply;
  nlohmann::json mReply; // written by the fetching thread before the delivery is queued
  bool mCancelled = false;
  bool mDelivered = false;
};
