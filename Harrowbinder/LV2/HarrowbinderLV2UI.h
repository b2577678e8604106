#pragma once

#include "Harrowbinder.h"
#include "HarrowbinderConfig.h"
#include "IPlugLV2UIFactory.h"

/** The editor of the effect's LV2 plug-ins, at LV2Descriptors::EditorURI(LV2_URI). */
using HarrowbinderLV2UI = iplug::IPlugLV2UIFactory<Harrowbinder, HARROWBINDER_CONFIG, LV2_URI>;
