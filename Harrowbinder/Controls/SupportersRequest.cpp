/*
 * Runs a supporters fetch on a detached thread and hands the reply back on the main run loop.
 * Start counts the request in a process-wide InFlight. The thread blocks in WebRequester, stores
 * the JSON in the request, queues a one-shot timer whose callback calls Deliver, and only then
 * lowers the count. The caller, the thread and the timer context all share the request, so it
 * outlives whichever lets go first. Deliver runs the callback at most once and never after Cancel.
 */
#include "SupportersRequest.h"

#include <CoreFoundation/CoreFoundation.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "WebRequester.h"

namespace
{
/** Counts the fetching threads, so that the module is not unloaded under one. */
class InFlight
{
public:
  // As a function-local static it is destroyed at exit or unload, and this blocks until every
  // fetch has called End.
  ~InFlight() { Wait(); }

  void Begin()
  {
    std::lock_guard lock(mMutex);
    ++mCount;
  }
  void End()
  {
    std::lock_guard lock(mMutex);
    // Only the last End wakes the waiters.
    if (--mCount == 0)
      mIdle.notify_all();
  }
  void Wait()
  {
    std::unique_lock lock(mMutex);
    mIdle.wait(lock, [this] { return mCount == 0; });
  }

private:
  std::mutex mMutex;
  std::condition_variable mIdle;
  int mCount = 0;
};

InFlight& Requests()
{
  static InFlight requests;
  return requests;
}

using SharedRequest = std::shared_ptr<SupportersRequest>;

void ReleaseRequest(const void* info)
{
  delete static_cast<const SharedRequest*>(info);
}
} // namespace

std::shared_ptr<SupportersRequest> SupportersRequest::Start(std::string url, std::string caFile,
                                                            ReplyFunc onReply)
{
  auto request = std::make_shared<SupportersRequest>(std::move(onReply));
  // The request is counted before its thread exists, so a Wait that follows Start cannot see zero
  // while this fetch is still to run.
  Requests().Begin();
  std::thread(&SupportersRequest::Fetch, request, std::move(url), std::move(caFile)).detach();
  return request;
}

void SupportersRequest::WaitForAll()
{
  Requests().Wait();
}

void SupportersRequest::Fetch(std::shared_ptr<SupportersRequest> request, std::string url, std::string caFile)
{
  // url and caFile are this thread's own copies, so the pointers given to WebRequester outlive
  // get() as it requires.
  request->mReply = WebRequester(url.c_str(), caFile.c_str()).get();
  Post(std::move(request));
  // End comes after Post, so a waiter is released only once the delivery is queued.
  Requests().End();
}

// A one-shot timer due now on the main run loop carries the request over; the loop's lock orders
// the reply written here before its reading there.
void SupportersRequest::Post(std::shared_ptr<SupportersRequest> request)
{
  // A heap copy of the shared pointer keeps the request alive for the timer; ReleaseRequest
  // deletes it when the run loop frees the timer.
  CFRunLoopTimerContext context{0, new SharedRequest(std::move(request)), nullptr, &ReleaseRequest, nullptr};
  auto fire = [](CFRunLoopTimerRef, void* info) { (*static_cast<SharedRequest*>(info))->Deliver(); };
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0., 0, 0, fire, &context);
  CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
  // The run loop keeps its own reference, so the timer survives this release until it has fired.
  CFRelease(timer);
}

void SupportersRequest::Deliver()
{
  if (mCancelled || mDelivered)
    return;
  // The flag is set before the call, so a second delivery finds it and returns.
  mDelivered = true;
  mOnReply(std::move(mReply));
}
