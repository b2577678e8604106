#pragma once

#include <cstdint>

namespace iplug
{
/** Where a parameter change came from; every change notification carries one. */
enum class EParamSource : int32_t
{
  kReset = 0,        // initialisation or a whole-state reset
  kHost = 1,         // host automation or a host set
  kPresetRecall = 2, // state or preset restored
  kEditor = 3,       // the editor changed it
  kDelegate = 4      // echo from the delegate towards the editor
};

/** Direction of a bus or channel; also an index into per-direction arrays. */
enum ERoute : int32_t
{
  kInput = 0,
  kOutput = 1
};

/** The plug-in API a build serves. */
enum EAPI : int32_t
{
  kAPIVST2 = 0,
  kAPIVST3 = 1,
  kAPIAU = 2,
  kAPIAUv3 = 3,
  kAPIAAX = 4,
  kAPIAPP = 5,
  kAPIWAM = 6,
  kAPIWEB = 7,
  kAPILV2 = 8
};

// Sizes of the fixed text fields, terminator included.
constexpr int MAX_PARAM_NAME_LEN = 32;
constexpr int MAX_PARAM_LABEL_LEN = 32;
constexpr int MAX_PARAM_GROUP_LEN = 32;
constexpr int MAX_PARAM_DISPLAY_LEN = 32;
constexpr int MAX_PRESET_NAME_LEN = 256;
constexpr int MAX_HOST_NAME_LEN = 256;

constexpr int MAX_SYSEX_SIZE = 512;

// Capacities of the cross-thread queues, in elements.
constexpr int PARAM_TRANSFER_SIZE = 512;
constexpr int MIDI_TRANSFER_SIZE = 32;
constexpr int SYSEX_TRANSFER_SIZE = 4;

constexpr unsigned IDLE_TIMER_RATE = 20; // milliseconds
} // namespace iplug
