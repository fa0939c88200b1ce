#include "platform/midi_pace.h"

#include <algorithm>

void Midi_Pace::Advance(int frames, int rate) {
  if (frames <= 0 || rate <= 0) return;
  credit_ = std::min(kMidiBurstMessages,
                     credit_ + kMidiMessagesPerSecond * frames / static_cast<double>(rate));
}

bool Midi_Pace::Take() {
  if (!carried_.empty() || credit_ < 1.0) return false;
  credit_ -= 1.0;
  return true;
}

void Midi_Pace::Clear() {
  carried_.clear();
  credit_ = kMidiBurstMessages;
}
