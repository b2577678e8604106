#pragma once

#include "Harrowbinder.h"
#include "HarrowbinderConfig.h"
#include "IPlugLV2Factory.h"

/** The effect's LV2 plug-ins: one per channel configuration, under LV2_URI. */
using HarrowbinderLV2 = iplug::IPlugLV2Factory<Harrowbinder, HARROWBINDER_CONFIG, LV2_URI>;
