// The MIDI module's synthesizer (internal to the platform): FluidSynth's synthesizer with
// the General MIDI sound font, started on the module's worker. The font is parsed with
// dynamic sample loading and no instrument selected, so starting it loads no samples (some
// 12 MB of FluidSynth's General MIDI font's presets, against 28 MB with the piano and drums
// every channel starts with): the instruments come with the first song that is to play.
//
// FluidSynth reads the font, then the samples of each instrument it loads, through our own
// reading of the file, which fails from the moment Midi_CancelFontReads is called or the
// process begins to exit: a font or an instrument being read then stops at its next read,
// so a module closed, or a process ending, while the font loads does not wait for all of it.
#pragma once

#include <string>

#include "platform/midi_fluid.h"

struct Midi_Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int font = -1;  // FluidSynth's id of the sound font
};

// Starts the synthesizer with the sound font at `fontPath` (checked before), at the output
// rate and the module's gain, its channels without instruments. False, with nothing left
// open and the reason in `error`, when FluidSynth cannot load the font.
bool Midi_StartSynth(const Midi_Fluid& f, const std::string& fontPath, double gain, Midi_Synth& out,
                     std::string& error);
void Midi_EndSynth(const Midi_Fluid& f, Midi_Synth& s);

// Every read of a sound font opened before this call fails from now on.
void Midi_CancelFontReads();
