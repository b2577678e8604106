#pragma once

#include "IPlugUtilities.h"

namespace iplug
{
/** A key event as the editor receives it: the virtual key number (0 for a plain character), the
 *  UTF-8 text of the character typed (up to 4 bytes), and the Shift, Command and Option states. */
struct IKeyPress
{
  int VK = 0;
  char utf8[5] = {};
  bool S = false;
  bool C = false;
  bool A = false;

  IKeyPress() = default;
  IKeyPress(const char* text, int vk, bool shift = false, bool command = false, bool option = false)
      : VK(vk), S(shift), C(command), A(option)
  {
    CopyTruncated(utf8, sizeof(utf8), text);
  }
};
} // namespace iplug
