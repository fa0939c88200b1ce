#include "platform/msgbox.h"

#include "platform/device_backend.h"

namespace {

void (*closedHook)() = nullptr;
MsgBox_Labels (*labelsHook)() = nullptr;

}  // namespace

MsgBox_Result MsgBox_Show(std::string_view caption, std::string_view text, MsgBox_Buttons buttons) {
  const MsgBox_Labels labels = labelsHook != nullptr ? labelsHook() : MsgBox_Labels{};
  int result = Device_Get().MessageBox(caption, text, static_cast<int>(buttons), labels);
  if (closedHook != nullptr) closedHook();
  return result == 2 ? MsgBox_Result::Cancel : MsgBox_Result::Ok;
}

void MsgBox_SetLabelsHook(MsgBox_Labels (*hook)()) {
  labelsHook = hook;
}

void MsgBox_SetClosedHook(void (*hook)()) {
  closedHook = hook;
}
