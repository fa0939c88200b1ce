#include "platform/midi_pass.h"

#include "platform/snd.h"

namespace {

// FluidSynth renders (and moves its player) in blocks of this many frames.
constexpr int kDriverBlock = 64;

}  // namespace

Midi_Pass::~Midi_Pass() {
  if (player_) {
    fluid_.playerStop(player_);
    fluid_.deletePlayer(player_);
  }
  if (driver_) fluid_.deleteSynth(driver_);
  if (settings_) fluid_.deleteSettings(settings_);
}

bool Midi_Pass::Open(std::span<const uint8_t> bytes, float tempo, handle_midi_event_func_t onEvent,
                     handle_midi_tick_func_t onTick, void* data) {
  const Midi_Fluid& f = fluid_;
  settings_ = f.newSettings();
  if (!settings_) return false;
  // The player takes its timing and its ways from its synthesizer's settings: the rendered
  // samples for its clock, as the real synthesizer's player had. The driver holds no voice
  // worth the name and no effects.
  f.settingsSetNum(settings_, "synth.sample-rate", kSndOutputRate);
  f.settingsSetStr(settings_, "player.timing-source", "sample");
  f.settingsSetInt(settings_, "synth.cpu-cores", 1);
  f.settingsSetInt(settings_, "synth.polyphony", 1);
  f.settingsSetInt(settings_, "synth.reverb.active", 0);
  f.settingsSetInt(settings_, "synth.chorus.active", 0);
  driver_ = f.newSynth(settings_);
  player_ = driver_ ? f.newPlayer(driver_) : nullptr;
  if (!player_) return false;
  onEvent_ = onEvent;
  onTick_ = onTick;
  data_ = data;
  f.playerSetCallback(player_, onEvent, data);
  f.playerSetTickCallback(player_, onTick, data);
  f.playerAddMem(player_, bytes.data(), bytes.size());
  f.playerSetTempo(player_, FLUID_PLAYER_TEMPO_INTERNAL, tempo);
  return true;
}

void Midi_Pass::Play() {
  fluid_.playerPlay(player_);
  Block();
}

// The seek is taken before the player starts: until its first block it has not read the
// file, and a playing player refuses ticks past the (still empty) song. That first block is
// where the player's clock starts, as in a play from the song's start, so the notes after the
// position fall on the blocks they fall on there (a seek in a later block started the clock
// at that block's whole milliseconds, up to a third of one before the block, and now and then
// a note fell a block early, meeting a note of its pitch in another phase).
bool Midi_Pass::PlayFrom(int tick) {
  const Midi_Fluid& f = fluid_;
  f.playerSetCallback(player_, &DropEvent, nullptr);
  f.playerSetTickCallback(player_, &DropTick, nullptr);
  const bool sought = f.playerSeek(player_, tick) == FLUID_OK;
  Play();
  f.playerSetCallback(player_, onEvent_, data_);
  f.playerSetTickCallback(player_, onTick_, data_);
  return sought && f.playerGetStatus(player_) == FLUID_PLAYER_PLAYING;
}

bool Midi_Pass::StartKept(std::span<const uint8_t> bytes, float tempo) {
  if (!Open(bytes, tempo, &KeepEvent, &KeepTick, this)) return false;
  Play();
  return true;
}

void Midi_Pass::Block() {
  fluid_.process(driver_, kDriverBlock, 0, nullptr, 0, nullptr);
}

int Midi_Pass::KeepEvent(void* data, fluid_midi_event_t* event) {
  static_cast<Midi_Pass*>(data)->kept_.push_back({event, 0});
  return FLUID_OK;
}

int Midi_Pass::KeepTick(void* data, int tick) {
  static_cast<Midi_Pass*>(data)->kept_.push_back({nullptr, tick});
  return FLUID_OK;
}

int Midi_Pass::DropEvent(void*, fluid_midi_event_t*) {
  return FLUID_OK;
}

int Midi_Pass::DropTick(void*, int) {
  return FLUID_OK;
}
