#pragma once

#include "Harrowbinder.h"

/** [main thread] The creation function of the Audio Unit factory: constructs the effect in `memory`
 *  (which must hold sizeof(Harrowbinder) bytes, suitably aligned), or in new storage when null,
 *  with the instance information that names its view factory class. Built into the Audio Unit form
 *  of the effect only. */
Harrowbinder* MakePlug(void* memory);
