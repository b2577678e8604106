#pragma once

#include "Config.h"
#include "IPlugUtilities.h"

/** The effect's identity and configuration. The bundle's Info.plist repeats the codes, names and
 *  version (Harrowbinder/CMakeLists.txt); the bundle tests check that both agree. */
inline constexpr const char* VIEW_CLASS_NAME = "Harrowbinder_View";
inline constexpr const char* VIEW_DESCRIPTION = "Harrowbinder View";

/** The LV2 plug-ins' base URI: the mono and stereo plug-ins are "<base>/mono" and "<base>/stereo",
 *  and the project is the base itself. */
inline constexpr char LV2_URI[] = "https://harrowbinder.example/lv2";

inline constexpr iplug::Config HARROWBINDER_CONFIG = []
{
  iplug::Config config;
  config.nParams = 2;
  config.nPresets = 1; // defines none: the slot is pruned when the host opens the unit
  config.channelIOStr = "1-1 2-2";
  config.pluginName = "Harrowbinder";
  config.productName = "Harrowbinder";
  config.mfrName = "QRVL_SOUND";
  config.vendorVersion = 0x00010000; // 1.0.0
  config.uniqueID = static_cast<int>(iplug::FourCC("Ie5i"));
  config.mfrID = static_cast<int>(iplug::FourCC("Vuda")); // 0x56756461
  config.latency = 0;
  config.plugType = 0; // effect
  config.plugHasUI = true;
  config.plugWidth = 600;
  config.plugHeight = 300;
  config.plugMinWidth = 300;
  config.plugMaxWidth = 1200;
  config.plugMinHeight = 150;
  config.plugMaxHeight = 600;
  config.plugHostResize = false;
  config.bundleID = "com.QRVL_SOUND.audiounit.Harrowbinder";
  return config;
}();
