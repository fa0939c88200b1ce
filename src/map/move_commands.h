// The move commands of move routes, codes 0 .. 58 (the editor's numbering; every code keeps
// its number and meaning). Each belongs to one group that decides how a route goes on:
// movement commands end the frame and advance only when the step was taken, a jump started
// or skip is set; turn commands end the frame and always advance; setting commands take
// effect at once and the route goes on in the same frame. Codes above 58 are settings
// without effect.
#pragma once

#include <cstdint>

class Game_Character;
class Game_Event;

namespace move_commands {

enum class Group : uint8_t { Movement, Turn, Setting };

inline constexpr int32_t kLastCode = 58;

Group GroupOf(int32_t code);

// Carries out one command on `c` with its arguments already rewritten (self variables).
// `pageEvent` is the event whose page route runs (its event steps), or null.
void Execute(Game_Character& c, Game_Event* pageEvent, int32_t code, int32_t a0, int32_t a1);

}  // namespace move_commands
