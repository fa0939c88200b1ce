// The sound operations over the mixer's voices. Loads decode outside the mixer lock; voices
// taken out of the mixer are destroyed after it is released.
#include "platform/snd.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/handles.h"
#include "platform/snd_mixer.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

void DeleteSound(int32_t handle);

Snd_Mixer& Mixer() {
  static const bool registered = [] {
    Handle_SetDeleter(HandleKind::Sound, &DeleteSound);
    return true;
  }();
  (void)registered;
  return Snd_Mixer::Get();
}

// The voice of a live sound handle; null otherwise. The caller holds the mixer lock.
Snd_Voice* Find(Snd_Mixer& m, int32_t handle) {
  if (handle <= 0) return nullptr;
  auto it = m.voices.find(handle);
  return it == m.voices.end() ? nullptr : it->second.get();
}

// Runs `f` on the voice under the lock; nothing for a handle that is no sound.
template <typename F>
void WithVoice(int32_t handle, F&& f) {
  Snd_Mixer& m = Mixer();
  Lock lock(m.mutex);
  if (Snd_Voice* v = Find(m, handle)) f(*v);
}

int32_t AddVoice(std::unique_ptr<Snd_Voice> voice) {
  const int32_t handle = Handle_Allocate(HandleKind::Sound);
  Snd_Mixer& m = Mixer();
  Lock lock(m.mutex);
  m.voices.emplace(handle, std::move(voice));
  return handle;
}

void DeleteSound(int32_t handle) {
  std::unique_ptr<Snd_Voice> gone;
  {
    Snd_Mixer& m = Snd_Mixer::Get();
    Lock lock(m.mutex);
    auto it = m.voices.find(handle);
    if (it != m.voices.end()) {
      gone = std::move(it->second);
      m.voices.erase(it);
    }
  }
  Handle_Release(handle);
}

// Gives a decoded effect the rendition for `hz` (its frequency when `hz` is 0) and plays it on
// from there at `hz`. The rendition is found or set up (the room for its samples allocated)
// outside the mixer lock, so the audio thread never waits for it; the mixer resamples into it
// as it plays. A voice that changed meanwhile is left as it is.
void Retune(int32_t handle, int64_t hz) {
  Snd_Mixer& m = Mixer();
  std::shared_ptr<const Snd_Data> data;
  std::shared_ptr<Snd_Rendition> gone;
  int frequency = 0;
  {
    Lock lock(m.mutex);
    Snd_Voice* v = Find(m, handle);
    if (!v) return;
    const int64_t own = v->data->rate;
    frequency = hz == 0 ? v->frequency
                : hz < 0
                    ? static_cast<int>(own)
                    : static_cast<int>(std::clamp(hz, std::max<int64_t>(1, own / 16), own * 16));
    if (v->data->format != Snd_Format::Pcm || frequency == kSndOutputRate) {
      gone = v->Retune(frequency, nullptr);
      return;
    }
    if (v->rendition && v->rendition->frequency == frequency) {
      gone = v->Retune(frequency, v->rendition);
      return;
    }
    data = v->data;
  }
  std::shared_ptr<Snd_Rendition> made = Snd_RenditionFor(data, frequency);
  {
    Lock lock(m.mutex);
    Snd_Voice* v = Find(m, handle);
    if (v && v->data == data) gone = v->Retune(frequency, std::move(made));
  }
}

int64_t MsToFrames(int64_t ms, int rate) {
  ms = std::clamp<int64_t>(ms, 0, int64_t{1} << 40);
  return ms * rate / 1000;
}

}  // namespace

void Snd_SetVolumeCurve(int curve) {
  Snd_Mixer& m = Mixer();
  Lock lock(m.mutex);
  m.curve = curve == 1 ? 1 : 0;
}

void Snd_SetLoadOption(int option) {
  Mixer().loadOption = option;
}

void Snd_SetLoadMode(int mode) {
  Mixer().loadMode = mode;
}

int Snd_GetLoadMode() {
  return Mixer().loadMode;
}

int32_t Snd_LoadFromMem(std::span<const uint8_t> bytes, int, int) {
  const bool stream = Mixer().loadMode == 2;
  auto voice = std::make_unique<Snd_Voice>();
  std::shared_ptr<const Snd_Data> data = Snd_MakeData(bytes, stream, &voice->source);
  if (!data || !voice->source) return -1;
  voice->data = std::move(data);
  voice->frequency = voice->data->rate;
  return AddVoice(std::move(voice));
}

int32_t Snd_Duplicate(int32_t handle, int) {
  auto copy = std::make_unique<Snd_Voice>();
  {
    Snd_Mixer& m = Mixer();
    Lock lock(m.mutex);
    Snd_Voice* v = Find(m, handle);
    if (!v) return -1;
    copy->data = v->data;
    copy->volume = v->volume;
    copy->frequency = v->frequency;
    copy->loopStart = v->loopStart;
    copy->loopEnd = v->loopEnd;
    copy->rendition = v->rendition;
  }
  copy->source = Snd_OpenSource(copy->data);
  if (!copy->source) return -1;
  return AddVoice(std::move(copy));
}

void Snd_DeleteAll(int) {
  std::map<int32_t, std::unique_ptr<Snd_Voice>> gone;
  {
    Snd_Mixer& m = Mixer();
    Lock lock(m.mutex);
    gone.swap(m.voices);
  }
  for (const auto& [handle, voice] : gone) Handle_Release(handle);
}

int Snd_GetFrequency(int32_t handle) {
  int rate = -1;
  WithVoice(handle, [&](Snd_Voice& v) { rate = v.data->rate; });
  return rate;
}

void Snd_Play(int32_t handle, int type, int fromStart) {
  Retune(handle, 0);  // an effect not yet given its frequency gets its rendition here
  WithVoice(handle, [&](Snd_Voice& v) {
    if (fromStart == 1 || v.finished) v.SeekTo(0);
    v.looping = type == 3;
    if (!v.playing) v.gain = -1.0f;  // a start takes its volume at once, without a ramp
    v.playing = true;
  });
}

void Snd_Stop(int32_t handle, int) {
  WithVoice(handle, [](Snd_Voice& v) { v.playing = false; });
}

int Snd_IsPlaying(int32_t handle) {
  int state = -1;
  WithVoice(handle, [&](Snd_Voice& v) { state = v.playing ? 1 : 0; });
  return state;
}

void Snd_SetVolume(int volume, int32_t handle) {
  WithVoice(handle, [&](Snd_Voice& v) { v.volume = std::clamp(volume, 0, 255); });
}

void Snd_SetFrequency(int64_t hz, int32_t handle) {
  Retune(handle, hz <= 0 ? -1 : hz);
}

void Snd_SetPositionMs(int64_t ms, int32_t handle) {
  WithVoice(handle, [&](Snd_Voice& v) { v.SeekTo(MsToFrames(ms, v.data->rate)); });
}

void Snd_SetLoopStartMs(int64_t ms, int32_t handle) {
  WithVoice(handle, [&](Snd_Voice& v) { v.loopStart = MsToFrames(ms, v.data->rate); });
}

void Snd_SetLoopStartSamples(int64_t samples, int32_t handle) {
  WithVoice(handle, [&](Snd_Voice& v) { v.loopStart = samples; });
}

void Snd_SetLoopEndSamples(int64_t samples, int32_t handle) {
  WithVoice(handle, [&](Snd_Voice& v) { v.loopEnd = samples; });
}

int64_t Snd_GetPositionMs(int32_t handle) {
  int64_t ms = -1;
  WithVoice(handle, [&](Snd_Voice& v) { ms = v.HeardPosition() * 1000 / v.data->rate; });
  return ms;
}

int64_t Snd_GetLengthMs(int32_t handle) {
  int64_t ms = -1;
  WithVoice(handle, [&](Snd_Voice& v) { ms = v.data->length * 1000 / v.data->rate; });
  return ms;
}

Snd_VoiceInfo Snd_Inspect(int32_t handle) {
  Snd_VoiceInfo info;
  WithVoice(handle, [&](Snd_Voice& v) {
    info.exists = true;
    info.streamed = v.data->format != Snd_Format::Pcm;
    info.playing = v.playing;
    info.looping = v.looping;
    info.volume = v.volume;
    info.rate = v.data->rate;
    info.frequency = v.frequency;
    info.channels = v.data->channels;
    info.position = v.position;
    info.length = v.data->length;
    info.loopStart = v.loopStart;
    info.loopEnd = v.loopEnd;
  });
  return info;
}

int Snd_SoundCount() {
  Snd_Mixer& m = Mixer();
  Lock lock(m.mutex);
  return static_cast<int>(m.voices.size());
}

int Snd_PlayingCount() {
  Snd_Mixer& m = Mixer();
  Lock lock(m.mutex);
  return static_cast<int>(std::count_if(m.voices.begin(), m.voices.end(),
                                        [](const auto& e) { return e.second->playing; }));
}
