// FluidSynth for the MIDI module (internal to the platform), opened instead of being linked:
// linked, the library with everything it pulls in would be loaded before the program's first
// instruction; opened, it loads on a thread of its own beside the start-up (platform/midi.h).
// The module calls it only through this table, whose members carry the types FluidSynth's own
// header gives.
#pragma once

#include <fluidsynth.h>

#include <string>

struct Midi_Fluid {
  decltype(&fluid_set_log_function) setLogFunction = nullptr;
  decltype(&new_fluid_settings) newSettings = nullptr;
  decltype(&delete_fluid_settings) deleteSettings = nullptr;
  decltype(&fluid_settings_setnum) settingsSetNum = nullptr;
  decltype(&fluid_settings_setint) settingsSetInt = nullptr;
  decltype(&fluid_settings_setstr) settingsSetStr = nullptr;

  decltype(&new_fluid_synth) newSynth = nullptr;
  decltype(&delete_fluid_synth) deleteSynth = nullptr;
  decltype(&fluid_synth_sfload) sfload = nullptr;
  decltype(&new_fluid_defsfloader) newDefaultLoader = nullptr;
  decltype(&fluid_sfloader_set_callbacks) loaderSetCallbacks = nullptr;
  decltype(&fluid_synth_add_sfloader) addLoader = nullptr;
  decltype(&fluid_synth_program_reset) programReset = nullptr;
  decltype(&fluid_synth_pin_preset) pinPreset = nullptr;
  decltype(&fluid_synth_set_gain) setGain = nullptr;
  decltype(&fluid_synth_write_float) writeFloat = nullptr;
  decltype(&fluid_synth_process) process = nullptr;
  decltype(&fluid_synth_noteon) noteOn = nullptr;
  decltype(&fluid_synth_noteoff) noteOff = nullptr;
  decltype(&fluid_synth_all_notes_off) allNotesOff = nullptr;
  decltype(&fluid_synth_system_reset) systemReset = nullptr;
  decltype(&fluid_synth_get_active_voice_count) activeVoiceCount = nullptr;
  decltype(&fluid_synth_handle_midi_event) handleMidiEvent = nullptr;
  decltype(&fluid_synth_sysex) sysex = nullptr;
  decltype(&fluid_synth_get_voicelist) getVoiceList = nullptr;
  decltype(&fluid_voice_is_on) voiceIsOn = nullptr;
  decltype(&fluid_voice_get_channel) voiceGetChannel = nullptr;
  decltype(&fluid_voice_get_key) voiceGetKey = nullptr;
  decltype(&fluid_synth_get_program) getProgram = nullptr;
  decltype(&fluid_synth_get_cc) getCc = nullptr;
  decltype(&fluid_synth_get_pitch_bend) getPitchBend = nullptr;
  decltype(&fluid_synth_get_pitch_wheel_sens) getPitchWheelSens = nullptr;
  decltype(&fluid_synth_get_gen) getGen = nullptr;

  decltype(&fluid_midi_event_get_type) eventGetType = nullptr;
  decltype(&fluid_midi_event_get_channel) eventGetChannel = nullptr;
  decltype(&fluid_midi_event_get_key) eventGetKey = nullptr;
  decltype(&fluid_midi_event_get_velocity) eventGetVelocity = nullptr;
  decltype(&fluid_midi_event_get_text) eventGetText = nullptr;
  decltype(&new_fluid_midi_event) newEvent = nullptr;
  decltype(&delete_fluid_midi_event) deleteEvent = nullptr;
  decltype(&fluid_midi_event_set_type) eventSetType = nullptr;
  decltype(&fluid_midi_event_set_channel) eventSetChannel = nullptr;
  decltype(&fluid_midi_event_set_key) eventSetKey = nullptr;
  decltype(&fluid_midi_event_set_velocity) eventSetVelocity = nullptr;

  decltype(&new_fluid_player) newPlayer = nullptr;
  decltype(&delete_fluid_player) deletePlayer = nullptr;
  decltype(&fluid_player_set_playback_callback) playerSetCallback = nullptr;
  decltype(&fluid_player_set_tick_callback) playerSetTickCallback = nullptr;
  decltype(&fluid_player_add_mem) playerAddMem = nullptr;
  decltype(&fluid_player_set_tempo) playerSetTempo = nullptr;
  decltype(&fluid_player_seek) playerSeek = nullptr;
  decltype(&fluid_player_play) playerPlay = nullptr;
  decltype(&fluid_player_stop) playerStop = nullptr;
  decltype(&fluid_player_get_current_tick) playerGetCurrentTick = nullptr;
  decltype(&fluid_player_get_total_ticks) playerGetTotalTicks = nullptr;
  decltype(&fluid_player_get_status) playerGetStatus = nullptr;
};

// Opens FluidSynth and fills `fluid` with its functions. False, with the loader's reason in
// `error`, when the library cannot be opened or lacks a function. Thread-safe. Each call
// asks the loader again (a count once the library is loaded, so a name blocked for a test
// counts from the next call); once loaded, the library stays for the whole process: neither
// FluidSynth nor the GLib-based libraries it pulls in are made to be unloaded again.
bool Midi_OpenFluid(Midi_Fluid& fluid, std::string& error);
