/*
 * Collects a component's codes, name, maker and version without opening it. Only a failed
 * description lookup is an error; the name and version fall back to empty and 0.
 */
#include "Unit/ComponentIdentity.h"

#include "Console/HostError.h"
#include "Unit/CFConversion.h"

namespace host
{

ComponentIdentity ComponentIdentity::Read(AudioComponent component)
{
  ComponentIdentity identity;
  ThrowIfFailed(AudioComponentGetDescription(component, &identity.mDescription),
                "reading the component's description");
  CFRef<CFStringRef> name;
  if (AudioComponentCopyName(component, name.Receive()) == noErr)
    identity.mName = ToString(name.Get());
  // Split at the first ": ", so "Maker: Product" gives maker "Maker" and name "Product". Without
  // it, the whole name stays and the maker is empty.
  const size_t separator = identity.mName.find(": ");
  if (separator != std::string::npos)
  {
    identity.mManufacturer = identity.mName.substr(0, separator);
    identity.mName.erase(0, separator + 2);
  }
  if (AudioComponentGetVersion(component, &identity.mVersion) != noErr)
    identity.mVersion = 0;
  return identity;
}

std::string ComponentIdentity::VersionText() const
{
  // 0x00010203 gives "1.2.3": the top 16 bits, then one byte each.
  return std::to_string(mVersion >> 16) + "." + std::to_string((mVersion >> 8) & 0xFF) + "." +
         std::to_string(mVersion & 0xFF);
}

std::string ComponentIdentity::CodesText() const
{
  return FourCCText(mDescription.componentType) + " " + FourCCText(mDescription.componentSubType) + " " +
         FourCCText(mDescription.componentManufacturer);
}

} // namespace host
