// Songs of more tracks than FluidSynth's player takes (internal to the platform). The player
// reads at most kMidiPlayerTracks tracks of a file and plays nothing of one with more; such a
// song is rewritten once, when it is added, with the tracks from the last one the player takes
// on merged into that one, in time order, those of one tick in the order of their tracks (as
// the player hands over what falls due at one tick): it then plays as written. The rewritten
// file replaces the song's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/midi_smf.h"

inline constexpr size_t kMidiPlayerTracks = 127;

// Rewrites `bytes` where they hold more tracks than the player takes: the header's count
// becomes kMidiPlayerTracks, the tracks before the last it takes stay byte for byte, and each
// event of the merged one carries its own status byte. True when rewritten. A file whose
// chunks do not all read whole as tracks (one cut short, damaged, or no track) is left as it
// is: the player refuses it either way. So is every file when `giveWay` ends the rewrite (asked
// every 65,536 events).
bool Midi_MergeTracksForPlayer(std::vector<uint8_t>& bytes, const Midi_GiveWay& giveWay = {});
