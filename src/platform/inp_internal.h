// Shared between the input family and the devices.
#pragma once

#include <string_view>

// A new reading of the pads is due (called by every Sys_ProcessMessages).
void InpInternal_NextGeneration();

// Text typed into the window and the editing keys, for the active text-input field.
void InpInternal_TextTyped(std::string_view utf8);
enum class InpInternal_EditKey { Enter, Escape, Backspace };
void InpInternal_EditKeyPressed(InpInternal_EditKey key);
// True while a field is active (the SDL2 device then has text input started).
bool InpInternal_TextInputActive();
// The input method's text being converted (empty when none), shown after the typed text.
void InpInternal_Composition(std::string_view utf8);
