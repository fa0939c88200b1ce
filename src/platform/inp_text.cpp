// Text-input fields: one active field collects typed text until Enter or, when allowed,
// Esc. The headless device types what its script says; without any typing in the script its
// fields finish at once with their text.
#include <map>
#include <string>

#include "platform/device_backend.h"
#include "platform/handles.h"
#include "platform/inp.h"
#include "platform/inp_internal.h"

namespace {

struct Field {
  size_t maxLength = 0;  // in characters; 0 without a limit
  bool cancelAllowed = false;
  int state = 0;  // 0 editing, 1 done, 2 cancelled
  std::string text;
};

std::map<int32_t, Field> g_fields;
int32_t g_active = -1;

size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

Field* Active() {
  auto it = g_fields.find(g_active);
  return it == g_fields.end() || it->second.state != 0 ? nullptr : &it->second;
}

void DeleteField(int32_t handle) {
  g_fields.erase(handle);
  if (g_active == handle) g_active = -1;
  Handle_Release(handle);
}

}  // namespace

int32_t Inp_MakeTextInput(int maxLength, int cancelAllowed, int singleByteOnly, int numbersOnly,
                          int doubleByteOnly, int enableNewLine) {
  Handle_SetDeleter(HandleKind::TextInput, DeleteField);
  int32_t handle = Handle_Allocate(HandleKind::TextInput);
  if (handle <= 0) return -1;
  Field f;
  f.maxLength = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
  f.cancelAllowed = cancelAllowed != 0;
  g_fields.emplace(handle, std::move(f));
  return handle;
}

int Inp_ActivateTextInput(int32_t handle) {
  auto it = g_fields.find(handle);
  if (it == g_fields.end()) return -1;
  g_active = handle;
  if (Device_Get().IsHeadless() && !Device_Get().ScriptsTyping()) it->second.state = 1;
  return 0;
}

int Inp_CheckTextInput(int32_t handle) {
  auto it = g_fields.find(handle);
  return it == g_fields.end() ? -1 : it->second.state;
}

std::string Inp_GetTextInputString(int32_t handle) {
  auto it = g_fields.find(handle);
  return it == g_fields.end() ? std::string() : it->second.text;
}

int Inp_SetTextInputString(int32_t handle, std::string_view utf8) {
  auto it = g_fields.find(handle);
  if (it == g_fields.end()) return -1;
  it->second.text = std::string(utf8);
  return 0;
}

int Inp_DeleteTextInput(int32_t handle) {
  if (g_fields.find(handle) == g_fields.end()) return -1;
  DeleteField(handle);
  return 0;
}

void Inp_RefreshIme() {}

void InpInternal_TextTyped(std::string_view utf8) {
  Field* f = Active();
  if (!f) return;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;
    while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
    if (f->maxLength && CharCount(f->text) >= f->maxLength) break;
    f->text.append(utf8.substr(i, n));
    i += n;
  }
}

void InpInternal_EditKeyPressed(InpInternal_EditKey key) {
  Field* f = Active();
  if (!f) return;
  if (key == InpInternal_EditKey::Enter) f->state = 1;
  if (key == InpInternal_EditKey::Escape && f->cancelAllowed) f->state = 2;
  if (key == InpInternal_EditKey::Backspace && !f->text.empty()) {
    size_t end = f->text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(f->text[end]) & 0xC0) == 0x80) --end;
    f->text.erase(end);
  }
}

bool InpInternal_TextInputActive() {
  return Active() != nullptr;
}
