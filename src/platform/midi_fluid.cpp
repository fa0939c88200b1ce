/*
 * Opens FluidSynth's shared library at run time and fills a Midi_Fluid with pointers to the
 * library functions the module calls, each bound by its exported name. Midi_OpenFluid runs one
 * opening at a time under a mutex: it opens the library named by kMidiLibrary, binds every
 * function into a local table, and copies that table into the caller's only when all of them
 * bound. The first successful opening moves its library handle into a heap object that is never
 * deleted, so the bound pointers stay usable for the rest of the process.
 */
#include "platform/midi_fluid.h"

#include <mutex>

#include "platform/midi.h"
#include "platform/shared_library.h"

namespace {

// Binds every member; false (with the first missing name in `error`) when one is missing.
bool BindAll(Sys_SharedLibrary& library, Midi_Fluid& f, std::string& error) {
  // bind is called for every name, even after one has failed; the binder keeps the outcome that
  // Error and Ok report after the last call.
  Sys_SymbolBinder binder;
  auto bind = [&](const char* name, auto& fn) { binder(library, name, fn); };
  bind("fluid_set_log_function", f.setLogFunction);
  bind("new_fluid_settings", f.newSettings);
  bind("delete_fluid_settings", f.deleteSettings);
  bind("fluid_settings_setnum", f.settingsSetNum);
  bind("fluid_settings_setint", f.settingsSetInt);
  bind("fluid_settings_setstr", f.settingsSetStr);
  bind("new_fluid_synth", f.newSynth);
  bind("delete_fluid_synth", f.deleteSynth);
  bind("fluid_synth_sfload", f.sfload);
  bind("new_fluid_defsfloader", f.newDefaultLoader);
  bind("fluid_sfloader_set_callbacks", f.loaderSetCallbacks);
  bind("fluid_synth_add_sfloader", f.addLoader);
  bind("fluid_synth_program_reset", f.programReset);
  bind("fluid_synth_pin_preset", f.pinPreset);
  bind("fluid_synth_set_gain", f.setGain);
  bind("fluid_synth_write_float", f.writeFloat);
  bind("fluid_synth_process", f.process);
  bind("fluid_synth_noteon", f.noteOn);
  bind("fluid_synth_noteoff", f.noteOff);
  bind("fluid_synth_all_notes_off", f.allNotesOff);
  bind("fluid_synth_system_reset", f.systemReset);
  bind("fluid_synth_get_active_voice_count", f.activeVoiceCount);
  bind("fluid_synth_handle_midi_event", f.handleMidiEvent);
  bind("fluid_synth_sysex", f.sysex);
  bind("fluid_synth_get_voicelist", f.getVoiceList);
  bind("fluid_voice_is_on", f.voiceIsOn);
  bind("fluid_voice_get_channel", f.voiceGetChannel);
  bind("fluid_voice_get_key", f.voiceGetKey);
  bind("fluid_synth_get_program", f.getProgram);
  bind("fluid_synth_get_cc", f.getCc);
  bind("fluid_synth_get_pitch_bend", f.getPitchBend);
  bind("fluid_synth_get_pitch_wheel_sens", f.getPitchWheelSens);
  bind("fluid_synth_get_gen", f.getGen);
  bind("fluid_midi_event_get_type", f.eventGetType);
  bind("fluid_midi_event_get_channel", f.eventGetChannel);
  bind("fluid_midi_event_get_key", f.eventGetKey);
  bind("fluid_midi_event_get_velocity", f.eventGetVelocity);
  bind("fluid_midi_event_get_text", f.eventGetText);
  bind("new_fluid_midi_event", f.newEvent);
  bind("delete_fluid_midi_event", f.deleteEvent);
  bind("fluid_midi_event_set_type", f.eventSetType);
  bind("fluid_midi_event_set_channel", f.eventSetChannel);
  bind("fluid_midi_event_set_key", f.eventSetKey);
  bind("fluid_midi_event_set_velocity", f.eventSetVelocity);
  bind("new_fluid_player", f.newPlayer);
  bind("delete_fluid_player", f.deletePlayer);
  bind("fluid_player_set_playback_callback", f.playerSetCallback);
  bind("fluid_player_set_tick_callback", f.playerSetTickCallback);
  bind("fluid_player_add_mem", f.playerAddMem);
  bind("fluid_player_set_tempo", f.playerSetTempo);
  bind("fluid_player_seek", f.playerSeek);
  bind("fluid_player_play", f.playerPlay);
  bind("fluid_player_stop", f.playerStop);
  bind("fluid_player_get_current_tick", f.playerGetCurrentTick);
  bind("fluid_player_get_total_ticks", f.playerGetTotalTicks);
  bind("fluid_player_get_status", f.playerGetStatus);
  error = binder.Error();
  return binder.Ok();
}

}  // namespace

bool Midi_OpenFluid(Midi_Fluid& fluid, std::string& error) {
  // Midi_BeginLoadingLibrary's thread and a later Midi_LoadLibrary can both reach this function,
  // and the lock stops them racing on `resident`.
  static std::mutex mutex;
  static Sys_SharedLibrary* resident = nullptr;  // never closed (see the header)
  std::lock_guard lock(mutex);
  Sys_SharedLibrary library({kMidiLibrary});
  if (!library) {
    error = library.Error();
    return false;
  }
  // Binding into a local table means a failure leaves the caller's `fluid` exactly as it was.
  Midi_Fluid bound;
  if (!BindAll(library, bound, error)) return false;
  // Only the first success keeps its handle. A later call's own handle is released at return,
  // while the kept handle stays open.
  if (resident == nullptr) resident = new Sys_SharedLibrary(std::move(library));
  fluid = bound;
  return true;
}
