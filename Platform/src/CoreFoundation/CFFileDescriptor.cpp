/*
 * Wraps a native descriptor in __CFFileDescriptor and lets a run loop watch it through a
 * __CFRunLoopSource. The source retains its descriptor object, while the descriptor keeps only a
 * raw pointer back to its current source, which the source's destructor clears. Validity, the
 * enabled callback bits, the source link and its loop are all read and written under
 * cf::RunLoopMutex. Invalidation collects what must be released while it holds the lock, releases
 * it after unlocking, and closes the descriptor only when creation asked for that.
 */
#include "CFRunLoopObjects.h"

#include <unistd.h>

__CFFileDescriptor::__CFFileDescriptor(int fd, bool closeOnInvalidate, CFFileDescriptorCallBack callout,
                                       const CFFileDescriptorContext* context)
    : Object(TYPE_ID), mFd(fd), mCloseOnInvalidate(closeOnInvalidate), mCallout(callout),
      mContext(context ? *context : CFFileDescriptorContext{})
{
  // info is retained only when both retain and info are present, and Invalidate later hands it to
  // the matching release.
  if (mContext.retain && mContext.info)
    mContext.info = mContext.retain(mContext.info);
}

__CFFileDescriptor::~__CFFileDescriptor()
{
  // A descriptor still valid at its last release is unscheduled here, and closed if
  // closeOnInvalidate was set.
  Invalidate();
}

void __CFFileDescriptor::Invalidate()
{
  void* info = nullptr;
  void (*release)(void*) = nullptr;
  __CFRunLoopSource* scheduled = nullptr;
  {
    std::lock_guard lock(cf::RunLoopMutex());
    // Invalidate can run twice, once explicitly and again from the destructor; the flag makes the
    // second call return early, so info is released and the descriptor closed only once.
    if (!mValid)
      return;
    mValid = false;
    mEnabled = 0;
    info = mContext.info;
    release = mContext.release;
    mContext.info = nullptr;
    if (mSource)
      scheduled = mSource->UnscheduleLocked();
  }
  // The source's Release and the user's release callback run after unlocking, because the source's
  // destructor takes cf::RunLoopMutex again.
  if (scheduled)
    scheduled->Release();
  if (release && info)
    release(info);
  if (mCloseOnInvalidate)
    close(mFd);
}

__CFRunLoopSource::__CFRunLoopSource(__CFFileDescriptor* file) : Object(TYPE_ID), mFile(file)
{
  mFile->Retain();
}

__CFRunLoopSource::~__CFRunLoopSource()
{
  {
    std::lock_guard lock(cf::RunLoopMutex());
    // The descriptor may already point at a newer source made after this one was invalidated, so
    // the link is cleared only while it still points here.
    if (mFile->mSource == this)
      mFile->mSource = nullptr;
  }
  mFile->Release();
}

__CFRunLoopSource* __CFRunLoopSource::UnscheduleLocked()
{
  // The source is marked invalid even if it was never added to a loop; it then returns null, and
  // the caller has nothing to release.
  mValid = false;
  if (!mLoop)
    return nullptr;
  mLoop->WakeUp();
  cf::DetachLocked(this);
  return this;
}

CFTypeID CFFileDescriptorGetTypeID(void)
{
  return cf::kTypeIDFileDescriptor;
}

CFFileDescriptorRef CFFileDescriptorCreate(CFAllocatorRef, CFFileDescriptorNativeDescriptor fd,
                                           Boolean closeOnInvalidate, CFFileDescriptorCallBack callout,
                                           const CFFileDescriptorContext* context)
{
  return fd < 0 ? nullptr : new __CFFileDescriptor(fd, closeOnInvalidate, callout, context);
}

CFFileDescriptorNativeDescriptor CFFileDescriptorGetNativeDescriptor(CFFileDescriptorRef f)
{
  auto* file = cf::As<__CFFileDescriptor>(f);
  return file ? file->mFd : -1;
}

void CFFileDescriptorEnableCallBacks(CFFileDescriptorRef f, CFOptionFlags callBackTypes)
{
  auto* file = cf::AsMutable<__CFFileDescriptor>(f);
  if (!file)
    return;
  std::lock_guard lock(cf::RunLoopMutex());
  if (!file->mValid)
    return;
  // Only the read and write bits are kept; any other bits in callBackTypes are ignored.
  file->mEnabled |= callBackTypes & (kCFFileDescriptorReadCallBack | kCFFileDescriptorWriteCallBack);
  // A loop waiting in another thread must start watching the descriptor.
  if (file->mSource && file->mSource->mLoop)
    file->mSource->mLoop->WakeUp();
}

void CFFileDescriptorDisableCallBacks(CFFileDescriptorRef f, CFOptionFlags callBackTypes)
{
  auto* file = cf::AsMutable<__CFFileDescriptor>(f);
  if (!file)
    return;
  std::lock_guard lock(cf::RunLoopMutex());
  // Disabling works after invalidation too, where Invalidate has already cleared every bit.
  file->mEnabled &= ~callBackTypes;
}

void CFFileDescriptorInvalidate(CFFileDescriptorRef f)
{
  if (auto* file = cf::AsMutable<__CFFileDescriptor>(f))
    file->Invalidate();
}

Boolean CFFileDescriptorIsValid(CFFileDescriptorRef f)
{
  auto* file = cf::As<__CFFileDescriptor>(f);
  if (!file)
    return false;
  std::lock_guard lock(cf::RunLoopMutex());
  return file->mValid;
}

CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef, CFFileDescriptorRef f, CFIndex)
{
  auto* file = cf::AsMutable<__CFFileDescriptor>(f);
  if (!file)
    return nullptr;
  std::lock_guard lock(cf::RunLoopMutex());
  if (!file->mValid)
    return nullptr;
  // Each descriptor has one live source, and every caller gets its own reference to it; an
  // invalidated source is replaced by a new one.
  if (file->mSource && file->mSource->mValid)
  {
    file->mSource->Retain();
    return file->mSource;
  }
  // The new source starts with one reference, owned by the caller, and it retains the descriptor.
  file->mSource = new __CFRunLoopSource(file);
  return file->mSource;
}

CFTypeID CFRunLoopSourceGetTypeID(void)
{
  return cf::kTypeIDRunLoopSource;
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode)
{
  cf::AddToLoop(rl, cf::AsMutable<__CFRunLoopSource>(source), mode);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode)
{
  cf::RemoveFromLoop(rl, cf::AsMutable<__CFRunLoopSource>(source), mode);
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source)
{
  auto* object = cf::AsMutable<__CFRunLoopSource>(source);
  if (!object)
    return;
  __CFRunLoopSource* scheduled = nullptr;
  {
    std::lock_guard lock(cf::RunLoopMutex());
    scheduled = object->UnscheduleLocked();
  }
  // The reference that UnscheduleLocked handed back is dropped outside the mutex, for the same
  // reason as in Invalidate.
  if (scheduled)
    scheduled->Release();
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source)
{
  auto* object = cf::As<__CFRunLoopSource>(source);
  if (!object)
    return false;
  std::lock_guard lock(cf::RunLoopMutex());
  return object->mValid;
}
