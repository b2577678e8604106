// The process-wide table of view factory classes by name.
#include <AudioToolbox/AUCocoaUIView.h>

#include <map>
#include <mutex>
#include <string>

namespace
{

struct Registry
{
  std::mutex mMutex;
  std::map<std::string, AUCocoaUIClassFactory, std::less<>> mClasses;
};

Registry& TheRegistry()
{
  // Never destroyed: bundles may still be registering or creating views while the process exits.
  static auto* registry = new Registry;
  return *registry;
}

} // namespace

Boolean AUCocoaUIRegisterClass(const char* inClassName, AUCocoaUIClassFactory inFactory)
{
  if (!inClassName || !inFactory)
    return false;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mMutex);
  auto [entry, inserted] = registry.mClasses.try_emplace(inClassName, inFactory);
  return inserted || entry->second == inFactory;
}

AUCocoaUIBase* AUCocoaUICreateInstance(const char* inClassName)
{
  if (!inClassName)
    return nullptr;
  AUCocoaUIClassFactory factory = nullptr;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mMutex);
    auto entry = registry.mClasses.find(inClassName);
    if (entry == registry.mClasses.end())
      return nullptr;
    factory = entry->second;
  }
  return factory();
}
