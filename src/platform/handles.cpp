#include "platform/handles.h"

#include <mutex>
#include <unordered_map>

namespace {

struct HandleTable {
  std::mutex lock;
  int32_t next = 1;
  std::unordered_map<int32_t, HandleKind> live;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable();  // outlives static destructors at exit
  return *table;
}

}  // namespace

int32_t Handle_Allocate(HandleKind kind) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (t.next == INT32_MAX) return -1;
  int32_t handle = t.next++;
  t.live.emplace(handle, kind);
  return handle;
}

HandleKind Handle_KindOf(int32_t handle) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.live.find(handle);
  return it == t.live.end() ? HandleKind::None : it->second;
}

void Handle_Release(int32_t handle) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.live.erase(handle);
}
