// Handle numbers shared by every platform family (graphics, sounds, fonts, masks, movies,
// files). Handles are positive int32 values from one monotonic counter, never reused while
// the process runs, so a stale copy can never reach a newer object; -1 means failure or
// none. The kind of a live handle is known, so Sys_DeleteHandle can route it.
#pragma once

#include <cstdint>

enum class HandleKind : uint8_t { None, Graph, Sound, Font, Mask, Movie, File, Search, TextInput };

// A fresh handle of the given kind. Deterministic: the n-th call of a run returns n.
int32_t Handle_Allocate(HandleKind kind);

// The kind of a live handle; None for 0, -1, unknown or released handles.
HandleKind Handle_KindOf(int32_t handle);

// Marks a handle released; its number is never handed out again.
void Handle_Release(int32_t handle);

// The family that owns a kind of handle registers how one is deleted; Sys_DeleteHandle and
// Sys_CloseHandle route through it. Unregistered kinds are only released.
using HandleDeleter = void (*)(int32_t handle);
void Handle_SetDeleter(HandleKind kind, HandleDeleter deleter);
// Deletes a live handle through its family's deleter; false for 0, -1, unknown or released.
bool Handle_Delete(int32_t handle);
