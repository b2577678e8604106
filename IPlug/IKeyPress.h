#pragma once

#include "IPlugUtilities.h"

namespace iplug
{
/** Key numbers of the keys that type no character (and of Return and Escape), as the platform
 *  layers report them in IKeyPress::VK. */
enum EVirtualKey : int
{
  kVK_BACK = 8,
  kVK_TAB = 9,
  kVK_RETURN = 13,
  kVK_ESCAPE = 27,
  kVK_END = 35,
  kVK_HOME = 36,
  kVK_LEFT = 37,
  kVK_UP = 38,
  kVK_RIGHT = 39,
  kVK_DOWN = 40,
  kVK_DELETE = 46,
  kVK_KEYPAD_ENTER = 32781
};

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
