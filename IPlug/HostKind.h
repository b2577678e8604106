#pragma once

namespace iplug
{
/** The host application a plug-in runs in, as far as the framework tells hosts apart. */
enum HostKind : int
{
  kHostUninit = -1, // not yet identified
  kHostUnknown = 0,
  kHostReaper = 1,
  kHostProTools,
  kHostCubase,
  kHostNuendo,
  kHostCakewalk,
  kHostVegas,
  kHostFruity,
  kHostSamplitude,
  kHostLive,
  kHostTracktion,
  kHostNTracks,
  kHostMelodyne,
  kHostVSTManLib,
  kHostAULab,
  kHostForte,
  kHostChainer,
  kHostAudition,
  kHostOrion,
  kHostBias,
  kHostSAWStudio,
  kHostLogic,
  kHostGarageBand,
  kHostDigitalPerformer,
  kHostStandalone,
  kHostAudioMulch,
  kHostPresonus,
  kHostVST3TestHost,
  kHostArdour,
  kHostRenoise,
  kHostOpenMPT,
  kHostWaveLab,
  kHostWaveLabElements,
  kHostTwistedWave,
  kHostBitwig,
  kHostWWW,
  kHostReason,
  kHostGWVST,
  kHostWaveform,
  kHostAudacity,
  kHostAcoustica,
  kHostPluginDoctor,
  kHostIZotopeRX,
  kHostSAVIHost,
  kHostBlueCat
};

/** The host whose identifying substring occurs first in the table's order within `lowerCaseName`
 *  (so "wavelab elements" wins over "wavelab"); kHostUnknown when none does. */
HostKind LookUpHost(const char* lowerCaseName);
} // namespace iplug
