#pragma once

#include <AudioToolbox/AudioToolbox.h>

#include <string>

namespace host
{

/** What a component announces before it is opened: its codes, its name and version. */
struct ComponentIdentity
{
  AudioComponentDescription mDescription{};
  std::string mName;         // the product, e.g. "Harrowbinder"
  std::string mManufacturer; // the maker, from the "Maker: Product" convention of component names
  UInt32 mVersion = 0;       // 0xMMMMmmpp

  static ComponentIdentity Read(AudioComponent component);

  /** "1.0.0" */
  std::string VersionText() const;
  /** "aufx Ie5i Vuda" */
  std::string CodesText() const;
};

} // namespace host
