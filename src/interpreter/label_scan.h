// The scan behind the jump to a label (213): where the label lies and what the loop stacks
// need on the way there. The run-time jump and the common-event compilation share it; they
// differ only in how a label's name is compared.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "data/event_command.h"

namespace label_scan {

// An operation on the loop stacks: pop both, or push a loop's entry (indent x 10, plus 1
// for an endless loop).
inline constexpr int32_t kPop = -1;

inline bool IsLoopStart(int32_t code) {
  return code == 170 || code == 179 || code == 179000;
}

inline bool IsLoopEnd(int32_t code) {
  return code == 498 || code == 498000 || code == 498001;
}

inline int32_t LoopEntry(const Game_EventCommand& command) {
  return command.indent * 10 + (command.Code() == 170 ? 1 : 0);
}

struct Result {
  int32_t target = -1;  // the label's index; -1 when there is none
  std::deque<int32_t> operations;
};

// Scans `list` for the label the jump at `jump` names (`isTarget(command)` says whether a
// 212 bears that name). The first label of the name wins, so one before the jump beats one
// after it.
template <typename IsTarget>
Result Scan(std::span<const Game_EventCommand> list, int32_t jump, IsTarget isTarget) {
  enum class Phase { Before, After, Back } phase = Phase::Before;
  Result result;
  std::vector<int32_t> open;  // loops open at the scan point
  const int32_t size = static_cast<int32_t>(list.size());
  for (int32_t i = 0; i < size; ++i) {
    const Game_EventCommand& command = list[static_cast<size_t>(i)];
    const int32_t code = command.Code();
    if (phase == Phase::Before) {
      if (i == jump) {
        phase = Phase::After;
      } else if (IsLoopStart(code)) {
        open.push_back(LoopEntry(command));
      } else if (IsLoopEnd(code)) {
        if (!open.empty()) open.pop_back();
      } else if (code == 212 && isTarget(command)) {
        phase = Phase::Back;
        result.target = i;
      }
    } else if (phase == Phase::After) {
      if (IsLoopStart(code)) {
        open.push_back(LoopEntry(command));
        result.operations.push_back(open.back());
      } else if (IsLoopEnd(code)) {
        if (!open.empty()) open.pop_back();
        result.operations.push_back(kPop);
      } else if (code == 212 && isTarget(command)) {
        result.target = i;
        return result;
      }
    } else {
      if (i == jump) break;
      if (IsLoopStart(code)) {
        open.push_back(LoopEntry(command));
        result.operations.push_front(kPop);
      } else if (IsLoopEnd(code) && !open.empty()) {
        result.operations.push_front(open.back());
        open.pop_back();
      }
    }
  }
  if (phase == Phase::After) result.target = -1;
  return result;
}

}  // namespace label_scan
