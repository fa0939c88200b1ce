/*
 * Hands out int32 handle numbers from one process-wide table guarded by a single mutex, records
 * the kind of each live number, and routes deletion to a function registered per kind.
 * Handle_Allocate counts up from 1 and records the kind. Handle_KindOf and Handle_Release look up
 * and drop entries. Handle_SetDeleter fills a per-kind slot, which Handle_Delete reads under the
 * lock and calls after dropping it.
 */
#include "platform/handles.h"

#include <mutex>
#include <unordered_map>

namespace {

struct HandleTable {
  std::mutex lock;
  int32_t next = 1;
  std::unordered_map<int32_t, HandleKind> live;
  HandleDeleter deleters[16] = {};
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable();  // outlives static destructors at exit
  return *table;
}

}  // namespace

int32_t Handle_Allocate(HandleKind kind) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> guard(t.lock);
  // Once the counter reaches INT32_MAX, every further call fails with -1 instead of wrapping, so
  // INT32_MAX itself is never issued.
  if (t.next == INT32_MAX) return -1;
  int32_t handle = t.next++;
  t.live.emplace(handle, kind);
  return handle;
}

HandleKind Handle_KindOf(int32_t handle) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.live.find(handle);
  return it == t.live.end() ? HandleKind::None : it->second;
}

void Handle_Release(int32_t handle) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> guard(t.lock);
  t.live.erase(handle);
}

void Handle_SetDeleter(HandleKind kind, HandleDeleter deleter) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> guard(t.lock);
  t.deleters[static_cast<size_t>(kind) % 16] = deleter;
}

bool Handle_Delete(int32_t handle) {
  HandleDeleter deleter = nullptr;
  {
    HandleTable& t = Handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.live.find(handle);
    if (it == t.live.end()) return false;
    // A kind's slot is its value modulo 16. The deleter is copied out and called after the lock is
    // dropped because a deleter such as the text-input one calls Handle_Release, which takes this
    // same non-recursive mutex.
    deleter = t.deleters[static_cast<size_t>(it->second) % 16];
  }
  // The family's deleter releases the handle itself; without one the number is dropped.
  if (deleter) {
    deleter(handle);
  } else {
    Handle_Release(handle);
  }
  return true;
}
