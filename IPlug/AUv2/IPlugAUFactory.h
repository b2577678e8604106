#pragma once

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "IPlugAU.h"

namespace iplug
{
/** The component factory of an effect `Plug` (an `IPlugAU`): the exported factory function hands the
 *  host an instance record whose header holds the plug-in interface and whose tail receives the
 *  object when the host opens it. `DoesMIDIIn` says whether the effect takes MIDI input, which adds
 *  the music-device MIDI selectors to the lookup table.
 *
 *  The effect provides `Plug* MakePlug(void* memory)`; its declaration must precede the inclusion
 *  of this header. */
template <class Plug, bool DoesMIDIIn> class IPlugAUFactory
{
  static_assert(std::is_base_of_v<IPlugAU, Plug>, "the factory makes Audio Unit effects");
  static_assert(alignof(Plug) <= alignof(std::max_align_t), "malloc must align the object");
  static_assert(sizeof(IPlugAU::InstanceHeader) == IPlugAU::INSTANCE_HEADER_SIZE, "instance header layout");

public:
  /** [main thread] A new instance record with its header filled in and the object not yet
   *  constructed; null when memory is short. */
  static AudioComponentPlugInInterface* Factory(const AudioComponentDescription* /*desc*/) noexcept
  {
    void* block = std::malloc(IPlugAU::INSTANCE_HEADER_SIZE + sizeof(Plug));
    if (!block)
      return nullptr;
    auto* header = new (block)
        IPlugAU::InstanceHeader{{Open, Close, Lookup, nullptr}, Construct, Destruct, nullptr, nullptr};
    return &header->mInterface;
  }

  /** [main thread] Constructs the effect in the record. */
  static OSStatus Open(void* self, AudioComponentInstance instance) noexcept
  {
    Plug* plug = nullptr;
    try
    {
      plug = static_cast<Plug*>(Construct(Storage(self), instance));
    }
    catch (...)
    {
      return kAudio_MemFullError;
    }
    IPlugAU* wrapper = plug;
    assert(static_cast<void*>(wrapper) == Storage(self) && "the wrapper must sit at the start of the effect");
    Header(self)->mConstructed = plug;
    wrapper->SetComponentInstance(instance);
    wrapper->PruneUninitializedPresets();
    return noErr;
  }

  /** [main thread] Destroys the effect, if constructed, and frees the record. */
  static OSStatus Close(void* self) noexcept
  {
    if (Header(self)->mConstructed)
      Destruct(Storage(self));
    std::free(self);
    return noErr;
  }

  /** [any thread] */
  static AudioComponentMethod Lookup(SInt16 selector) noexcept
  {
    return IPlugAU::MethodForSelector(selector, DoesMIDIIn);
  }

  static void* Construct(void* memory, AudioComponentInstance /*instance*/) { return MakePlug(memory); }

  static void Destruct(void* memory) noexcept { std::launder(static_cast<Plug*>(memory))->~Plug(); }

private:
  static IPlugAU::InstanceHeader* Header(void* self) noexcept
  {
    return static_cast<IPlugAU::InstanceHeader*>(self);
  }
  static void* Storage(void* self) noexcept
  {
    return static_cast<char*>(self) + IPlugAU::INSTANCE_HEADER_SIZE;
  }
};
} // namespace iplug
