// Text-input fields: one active field collects typed text until Enter or, when allowed,
// Esc. The headless device types what its script says; without any typing in the script its
// fields finish at once with their text.
#include <map>
#include <string>

#include <algorithm>

#include "platform/device_backend.h"
#include "platform/font.h"
#include "platform/gfx_shapes.h"
#include "platform/handles.h"
#include "platform/inp.h"
#include "platform/inp_internal.h"

namespace {

// One field's state. maxLength counts characters as UTF-8 lead bytes, not bytes.
struct Field {
  size_t maxLength = 0;  // in characters; 0 without a limit
  bool cancelAllowed = false;
  int state = 0;  // 0 editing, 1 done, 2 cancelled
  std::string text;
};

std::map<int32_t, Field> g_fields;
// Handle of the one field that receives typing and edit keys, or -1 for none.
int32_t g_active = -1;
// Pending input-method text, shared by all fields but drawn only after the active one.
std::string g_composition;
Inp_TextInputColors g_colors;

// The font of the default settings, made again when they change.
struct DrawFont {
  std::string name;
  int size = 0, thickness = 0, type = 0;
  int32_t handle = -1;
};
DrawFont g_font;

// Reuses the cached font while it is still valid and all four default settings match. Otherwise it
// deletes the old font before creating a new one, so at most one such font exists.
int32_t DefaultFont() {
  const std::string name = Font_GetDefaultName();
  const int size = Font_GetDefaultSize();
  const int thickness = Font_GetDefaultThickness();
  const int type = Font_GetDefaultType();
  if (g_font.handle >= 0 && Font_IsValid(g_font.handle) && g_font.name == name &&
      g_font.size == size && g_font.thickness == thickness && g_font.type == type) {
    return g_font.handle;
  }
  if (g_font.handle >= 0) Font_Delete(g_font.handle);
  g_font = {name, size, thickness, type, Font_Create(name, size, thickness, type, -1, 1)};
  return g_font.handle;
}

size_t CharCount(const std::string& s) {
  size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx). For example, "aé" is 3 bytes but
  // 2 characters.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

Field* Active() {
  auto it = g_fields.find(g_active);
  return it == g_fields.end() || it->second.state != 0 ? nullptr : &it->second;
}

// Registered as the TextInput deleter, so Handle_Delete ends here, and this function releases the
// handle itself. It also clears g_active so no deleted field keeps receiving text.
void DeleteField(int32_t handle) {
  g_fields.erase(handle);
  if (g_active == handle) g_active = -1;
  Handle_Release(handle);
}

}  // namespace

int32_t Inp_MakeTextInput(int maxLength, int cancelAllowed, int singleByteOnly, int numbersOnly,
                          int doubleByteOnly, int enableNewLine) {
  // Set before allocating, so every text-input handle that Handle_Delete sees is routed to
  // DeleteField.
  Handle_SetDeleter(HandleKind::TextInput, DeleteField);
  int32_t handle = Handle_Allocate(HandleKind::TextInput);
  if (handle <= 0) return -1;
  Field f;
  // Zero or negative means no limit.
  f.maxLength = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
  f.cancelAllowed = cancelAllowed != 0;
  g_fields.emplace(handle, std::move(f));
  return handle;
}

int Inp_ActivateTextInput(int32_t handle) {
  auto it = g_fields.find(handle);
  if (it == g_fields.end()) return -1;
  // A field that has already finished still becomes g_active, but Active() then returns null, so
  // it receives no typing.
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
  // Replaces the text without checking maxLength or the field's state.
  it->second.text = std::string(utf8);
  return 0;
}

int Inp_DeleteTextInput(int32_t handle) {
  if (g_fields.find(handle) == g_fields.end()) return -1;
  DeleteField(handle);
  return 0;
}

void Inp_RefreshIme() {
  g_composition.clear();
}

void Inp_SetTextInputColors(const Inp_TextInputColors& colors) {
  g_colors = colors;
}

int Inp_DrawTextInput(int x, int y, int32_t handle, int candidates) {
  auto it = g_fields.find(handle);
  if (it == g_fields.end()) return -1;
  const int32_t font = DefaultFont();
  if (font < 0) return -1;
  const std::string& text = it->second.text;
  Font_DrawTextWith(x, y, text, g_colors.text, font);
  const int height = std::max(1, Font_GetLineHeight(font));
  // The caret sits after the typed text and moves past the composition when one is shown. Widths
  // are clamped to 0 so a negative measure cannot move it left.
  int caretX = x + std::max(0, Font_GetTextWidthWith(text, -1, font));
  if (handle == g_active && !g_composition.empty()) {
    const int width = std::max(0, Font_GetTextWidthWith(g_composition, -1, font));
    Font_DrawTextWith(caretX, y, g_composition, g_colors.conversion, font);
    // A one-pixel underline on the bottom row of the line, under the composition only.
    Gfx_DrawBox(caretX, y + height - 1, caretX + width, y + height, g_colors.conversionLine, 1);
    caretX += width;
  }
  // The caret, two pixels wide, is drawn only while the field is still editing.
  if (it->second.state == 0) Gfx_DrawBox(caretX, y, caretX + 2, y + height, g_colors.caret, 1);
  // The device's candidate window is placed at the caret, for the active field only.
  if (candidates && handle == g_active) Device_Get().TextInputAt(caretX, y, height);
  return 0;
}

void InpInternal_TextTyped(std::string_view utf8) {
  Field* f = Active();
  if (!f) return;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;
    while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
    // Stops at the limit. For example, with maxLength 3 and text "ab", typing "cd" appends only
    // "c".
    if (f->maxLength && CharCount(f->text) >= f->maxLength) break;
    f->text.append(utf8.substr(i, n));
    i += n;
  }
}

void InpInternal_EditKeyPressed(InpInternal_EditKey key) {
  Field* f = Active();
  if (!f) return;
  if (key == InpInternal_EditKey::Enter) f->state = 1;
  // Escape is ignored unless cancelling was allowed. Enter always finishes.
  if (key == InpInternal_EditKey::Escape && f->cancelAllowed) f->state = 2;
  if (key == InpInternal_EditKey::Backspace && !f->text.empty()) {
    size_t end = f->text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(f->text[end]) & 0xC0) == 0x80) --end;
    f->text.erase(end);
  }
}

bool InpInternal_TextInputActive() {
  // True only while the active field exists and is still editing.
  return Active() != nullptr;
}

void InpInternal_Composition(std::string_view utf8) {
  // Stored whichever field is active. Inp_DrawTextInput shows it only beside the active field.
  g_composition = std::string(utf8);
}
