/*
 * Forwards the text to whichever device Device_Get holds and returns its answer.
 */
#include "platform/clipboard.h"

#include "platform/device_backend.h"

bool Clipboard_SetText(std::string_view utf8) {
  return Device_Get().SetClipboardText(utf8);
}
