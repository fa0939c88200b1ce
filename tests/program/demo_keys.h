// The keys of the demo's key scripts, and the walk with which every talk to the gardener
// begins, for the tests that play the demo headless.
#pragma once

#include <map>

#include "platform/headless.h"

namespace demo_keys {

// Key numbers as the input layer reports them.
inline constexpr int kEscape = 0x01;
inline constexpr int kEnter = 0x1C;
inline constexpr int kLeft = 0xCB;
inline constexpr int kRight = 0xCD;
inline constexpr int kDown = 0xD0;

// Two steps left, three back right (now facing the gardener), and Enter: he talks, and his
// choices are open by pass 400. Each key is held for one pass; the gaps leave every step and
// every window time to finish.
inline const std::map<int, int> kToTheGardener = {{30, kLeft},   {60, kLeft},   {90, kRight},
                                                  {120, kRight}, {150, kRight}, {190, kEnter}};

// Holds each key of `keys` (pass -> key) in its pass of the script.
inline void ScriptKeys(Headless_Config& config, const std::map<int, int>& keys) {
  for (const auto& [pass, key] : keys) config.script[pass].keys = {key};
}

}  // namespace demo_keys
