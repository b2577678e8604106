/*
 * Maps a lower-case host application name to a HostKind. It scans a fixed table of identifying
 * substrings in order and returns the host of the first substring found anywhere in the name. For
 * example, "wavelab elements 11" matches "wavelab elements", which comes before "wavelab", and
 * gives kHostWaveLabElements. The match is case-sensitive, so the caller must lower-case the name
 * first.
 */
#include "HostKind.h"

#include <cstring>

namespace iplug
{
namespace
{
// Pairs a host with the substring whose presence in a name identifies it.
struct HostEntry
{
  HostKind host;
  // Lower-case and matched anywhere in the name, not only as a whole word or a prefix.
  const char* substring;
};

// Tried in this order: a longer name that contains a shorter one comes first.
constexpr HostEntry HOSTS[] = {
    {kHostReaper, "reaper"},
    {kHostProTools, "protools"},
    {kHostCubase, "cubase"},
    {kHostNuendo, "nuendo"},
    {kHostCakewalk, "cakewalk"},
    {kHostVegas, "vegas"},
    {kHostFruity, "fruity"},
    {kHostSamplitude, "samplitude"},
    {kHostLive, "live"},
    {kHostTracktion, "tracktion"},
    {kHostNTracks, "ntracks"},
    {kHostMelodyne, "melodyne"},
    {kHostVSTManLib, "vstmanlib"},
    {kHostAULab, "aulab"},
    {kHostForte, "forte"},
    {kHostChainer, "chainer"},
    {kHostAudition, "audition"},
    {kHostOrion, "orion"},
    {kHostBias, "bias"},
    {kHostSAWStudio, "sawstudio"},
    {kHostLogic, "logic"},
    {kHostGarageBand, "garageband"},
    {kHostDigitalPerformer, "digital"},
    {kHostAudioMulch, "audiomulch"},
    {kHostPresonus, "presonus"},
    {kHostVST3TestHost, "vst3plugintesthost"},
    {kHostArdour, "ardour"},
    {kHostRenoise, "renoise"},
    {kHostOpenMPT, "openmpt"},
    {kHostWaveLabElements, "wavelab elements"},
    {kHostWaveLab, "wavelab"},
    {kHostTwistedWave, "twistedwave"},
    {kHostBitwig, "bitwig studio"},
    {kHostReason, "reason"},
    {kHostGWVST, "gwvst"},
    {kHostWaveform, "waveform"},
    {kHostAudacity, "audacity"},
    {kHostAcoustica, "acoustica"},
    {kHostPluginDoctor, "plugindoctor"},
    {kHostIZotopeRX, "izotope rx"},
    {kHostSAVIHost, "savihost"},
    {kHostBlueCat, "blue cat's vst host"},
    {kHostStandalone, "standalone"},
    {kHostWWW, "www"},
};
} // namespace

// The first table entry that matches wins, even when a later entry would also match.
HostKind LookUpHost(const char* lowerCaseName)
{
  // A null name skips the scan instead of being passed to strstr.
  if (lowerCaseName)
    for (const HostEntry& entry : HOSTS)
      if (std::strstr(lowerCaseName, entry.substring))
        return entry.host;
  // An empty name also ends here, because every substring in the table is non-empty.
  return kHostUnknown;
}
} // namespace iplug
