/*
 * Shows a box through the device, then calls up to three optional hooks: one for the button words,
 * one for a box nobody answered, and one after every box closes.
 */
#include "platform/msgbox.h"

#include <cstdio>
#include <string>

#include "platform/device_backend.h"

namespace {

void (*closedHook)() = nullptr;
MsgBox_Labels (*labelsHook)() = nullptr;
void (*unansweredHook)(std::string_view, std::string_view) = nullptr;

}  // namespace

MsgBox_Result MsgBox_Show(std::string_view caption, std::string_view text, MsgBox_Buttons buttons) {
  const MsgBox_Labels labels = labelsHook != nullptr ? labelsHook() : MsgBox_Labels{};
  int result = Device_Get().MessageBox(caption, text, static_cast<int>(buttons), labels);
  // A device result of 0 means nobody answered; the result then becomes the close button's: 2
  // (Cancel) for OK and Cancel, else 1 (OK).
  if (result == 0) {
    std::fprintf(stderr, "[message box] %s: %s\n", std::string(caption).c_str(),
                 std::string(text).c_str());
    if (unansweredHook != nullptr) unansweredHook(caption, text);
    result = buttons == MsgBox_Buttons::OkCancel ? 2 : 1;
  }
  if (closedHook != nullptr) closedHook();
  return result == 2 ? MsgBox_Result::Cancel : MsgBox_Result::Ok;
}

void MsgBox_SetLabelsHook(MsgBox_Labels (*hook)()) {
  labelsHook = hook;
}

void MsgBox_SetClosedHook(void (*hook)()) {
  closedHook = hook;
}

void MsgBox_SetUnansweredHook(void (*hook)(std::string_view caption, std::string_view text)) {
  unansweredHook = hook;
}
