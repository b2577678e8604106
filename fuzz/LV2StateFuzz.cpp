// The LV2 state restore, on a real instance of the effect's LV2 plug-in (mono or stereo) made through
// its descriptor with a host's URID map: the host offers a property of chosen key, type, flags and
// bytes (in a buffer of exactly their size ending at a guard page), or none. What must hold: a
// refused restore leaves the state the plug-in saves as it was; an accepted one saves a state that
// restores to itself.

#include <fuzzer/FuzzedDataProvider.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "GuardedBuffer.h"
#include "HarrowbinderLV2.h"

namespace
{
/** The host's URID map: a number per URI, given in order of first use. */
class URIDMap
{
public:
  URIDMap() : mMap{this, &URIDMap::Map}, mFeature{LV2_URID__map, &mMap} {}
  URIDMap(const URIDMap&) = delete;
  URIDMap& operator=(const URIDMap&) = delete;

  const LV2_Feature* Feature() const { return &mFeature; }
  LV2_URID operator()(const char* uri) { return Map(this, uri); }

private:
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
  {
    auto& ids = static_cast<URIDMap*>(handle)->mIds;
    return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
  }

  std::map<std::string, LV2_URID> mIds;
  LV2_URID_Map mMap;
  LV2_Feature mFeature;
};

/** One property, as the plug-in stores it or as the host offers it. */
struct Property
{
  LV2_URID mKey = 0;
  LV2_URID mType = 0;
  uint32_t mFlags = 0;
  std::vector<uint8_t> mBytes;
};

LV2_State_Status Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                       uint32_t flags)
{
  auto& saved = *static_cast<Property*>(handle);
  const auto* bytes = static_cast<const uint8_t*>(value);
  saved = {key, type, flags, std::vector<uint8_t>(bytes, bytes + size)};
  return LV2_STATE_SUCCESS;
}

/** What a retrieve call hands out: the property's bytes in a guarded buffer. */
struct Offer
{
  Property mProperty;
  std::unique_ptr<hbfuzz::GuardedBuffer> mBuffer;
};

const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
  auto& offer = *static_cast<Offer*>(handle);
  const Property& property = offer.mProperty;
  if (key != property.mKey)
    return nullptr;
  offer.mBuffer = std::make_unique<hbfuzz::GuardedBuffer>(property.mBytes.size());
  if (!property.mBytes.empty())
    std::memcpy(offer.mBuffer->Data(), property.mBytes.data(), property.mBytes.size());
  *size = property.mBytes.size();
  *type = property.mType;
  *flags = property.mFlags;
  return offer.mBuffer->Data();
}

class Instance
{
public:
  Instance(uint32_t index, double sampleRate, URIDMap& map)
      : mDescriptor(HarrowbinderLV2::Descriptor(index)), mFeatures{map.Feature(), nullptr}
  {
    FUZZ_CHECK(mDescriptor != nullptr, "the plug-in is described");
    mHandle = mDescriptor->instantiate(mDescriptor, sampleRate, "", mFeatures);
    FUZZ_CHECK(mHandle != nullptr, "the plug-in instantiates");
    mState = static_cast<const LV2_State_Interface*>(mDescriptor->extension_data(LV2_STATE__interface));
    FUZZ_CHECK(mState != nullptr, "the plug-in has a state interface");
  }
  ~Instance() { mDescriptor->cleanup(mHandle); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  Property Save() const
  {
    Property saved;
    FUZZ_CHECK(mState->save(mHandle, &Store, &saved, 0, mFeatures) == LV2_STATE_SUCCESS, "the state saves");
    return saved;
  }

  LV2_State_Status Restore(Offer& offer, uint32_t flags)
  {
    return mState->restore(mHandle, &Retrieve, &offer, flags, mFeatures);
  }

private:
  const LV2_Descriptor* mDescriptor;
  const LV2_Feature* mFeatures[2];
  LV2_Handle mHandle = nullptr;
  const LV2_State_Interface* mState = nullptr;
};

bool SameState(const Property& a, const Property& b)
{
  return a.mKey == b.mKey && a.mType == b.mType && a.mBytes == b.mBytes;
}

Property OfferedProperty(FuzzedDataProvider& input, const Property& saved, URIDMap& map)
{
  Property property = saved;
  if (input.ConsumeIntegralInRange(0, 7) == 0)
    property.mKey = map(input.ConsumeRandomLengthString(32).c_str());
  if (input.ConsumeIntegralInRange(0, 7) == 0)
    property.mType = input.ConsumeBool() ? map(LV2_ATOM__String) : input.ConsumeIntegral<LV2_URID>();
  property.mFlags = input.ConsumeIntegral<uint32_t>();
  property.mBytes = input.ConsumeRemainingBytes<uint8_t>();
  return property;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider input(bytes, size);
  URIDMap map;
  Instance instance(input.ConsumeIntegralInRange<uint32_t>(0, 1), 48000., map);
  const uint32_t restoreFlags = input.ConsumeIntegral<uint32_t>();
  const Property before = instance.Save();
  Offer offer{OfferedProperty(input, before, map), nullptr};

  if (instance.Restore(offer, restoreFlags) != LV2_STATE_SUCCESS)
  {
    FUZZ_CHECK(SameState(instance.Save(), before), "a refused restore changes nothing");
    return 0;
  }
  const Property after = instance.Save();
  Offer again{after, nullptr};
  FUZZ_CHECK(instance.Restore(again, 0) == LV2_STATE_SUCCESS, "a saved state restores");
  FUZZ_CHECK(SameState(instance.Save(), after), "a saved state reads back to the same values");
  return 0;
}
