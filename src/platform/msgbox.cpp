#include "platform/msgbox.h"

#include "platform/device_backend.h"

namespace {

void (*closedHook)() = nullptr;

}  // namespace

MsgBox_Result MsgBox_Show(std::string_view caption, std::string_view text, MsgBox_Buttons buttons) {
  int result = Device_Get().MessageBox(caption, text, static_cast<int>(buttons));
  if (closedHook != nullptr) closedHook();
  return result == 2 ? MsgBox_Result::Cancel : MsgBox_Result::Ok;
}

void MsgBox_SetClosedHook(void (*hook)()) {
  closedHook = hook;
}
