#include "platform/midi_synth.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/midi_worker.h"
#include "platform/snd.h"

namespace {

// FluidSynth tries its own loaders after ours, each reading the name it is given with the C
// library's streams: the font is named to FluidSynth with this prefix, which only our
// loader opens, so that a read we make fail is not done again through a stream that the
// process's exit may be tearing down.
constexpr const char kFontNamePrefix[] = "midi-font:";

std::atomic<int> gSoundFontReadEpoch{0};
// A read of this thread failed because it was cancelled: FluidSynth's errors about the load
// it cut short are not worth telling.
thread_local bool tSoundFontReadCancelled = false;

struct SoundFontFile {
  int fd = -1;
  int64_t size = 0;
  int64_t at = 0;
  int epoch = 0;
};

bool SoundFontReadCancelled(const SoundFontFile& file) {
  if (file.epoch == gSoundFontReadEpoch.load() && !MidiWorker_Exiting()) return false;
  tSoundFontReadCancelled = true;
  return true;
}

// FluidSynth's errors, as its own logger writes them, but for those of a cancelled load.
void LogFluidError(int, const char* message, void*) {
  if (!tSoundFontReadCancelled) std::fprintf(stderr, "fluidsynth: error: %s\n", message);
}

void* OpenSoundFont(const char* name) {
  const std::string_view prefix = kFontNamePrefix;
  if (std::string_view(name).substr(0, prefix.size()) != prefix) return nullptr;
  const int fd = open(name + prefix.size(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    return nullptr;
  }
  return new SoundFontFile{fd, static_cast<int64_t>(st.st_size), 0, gSoundFontReadEpoch.load()};
}

int ReadSoundFont(void* buffer, fluid_long_long_t count, void* handle) {
  auto* file = static_cast<SoundFontFile*>(handle);
  if (count < 0 || count > file->size - file->at || SoundFontReadCancelled(*file))
    return FLUID_FAILED;
  auto* out = static_cast<char*>(buffer);
  for (int64_t done = 0; done < count;) {
    const ssize_t n = pread(file->fd, out + done, static_cast<size_t>(count - done),
                            static_cast<off_t>(file->at + done));
    if (n <= 0) return FLUID_FAILED;
    done += n;
  }
  file->at += count;
  return FLUID_OK;
}

int SeekSoundFont(void* handle, fluid_long_long_t offset, int origin) {
  auto* file = static_cast<SoundFontFile*>(handle);
  const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? file->at : file->size;
  if (offset < -base || offset > file->size - base) return FLUID_FAILED;
  file->at = base + offset;
  return FLUID_OK;
}

fluid_long_long_t TellSoundFont(void* handle) {
  return static_cast<SoundFontFile*>(handle)->at;
}

int CloseSoundFont(void* handle) {
  auto* file = static_cast<SoundFontFile*>(handle);
  close(file->fd);
  delete file;
  return FLUID_OK;
}

}  // namespace

bool Midi_StartSynth(const Midi_Fluid& f, const std::string& fontPath, double gain, Midi_Synth& out,
                     std::string& error) {
  // FluidSynth reports missing presets and the like on stderr; only its errors matter here.
  for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) f.setLogFunction(level, nullptr, nullptr);
  f.setLogFunction(FLUID_ERR, &LogFluidError, nullptr);
  tSoundFontReadCancelled = false;
  Midi_Synth s;
  s.settings = f.newSettings();
  if (s.settings) {
    f.settingsSetNum(s.settings, "synth.sample-rate", kSndOutputRate);
    f.settingsSetInt(s.settings, "synth.dynamic-sample-loading", 1);
    f.settingsSetInt(s.settings, "synth.cpu-cores", 1);
    s.synth = f.newSynth(s.settings);
  }
  fluid_sfloader_t* loader = s.synth ? f.newDefaultLoader(s.settings) : nullptr;
  if (loader) {
    f.loaderSetCallbacks(loader, &OpenSoundFont, &ReadSoundFont, &SeekSoundFont, &TellSoundFont,
                         &CloseSoundFont);
    f.addLoader(s.synth, loader);  // the synthesizer owns it from here
    s.font = f.sfload(s.synth, (kFontNamePrefix + fontPath).c_str(), 0);
  }
  if (s.font == FLUID_FAILED || s.font < 0) {
    error = "cannot load the sound font " + fontPath;
    Midi_EndSynth(f, s);
    return false;
  }
  f.setGain(s.synth, static_cast<float>(gain));
  out = s;
  return true;
}

void Midi_EndSynth(const Midi_Fluid& f, Midi_Synth& s) {
  if (s.synth) f.deleteSynth(s.synth);
  if (s.settings) f.deleteSettings(s.settings);
  s = {};
}

void Midi_CancelFontReads() {
  ++gSoundFontReadEpoch;
}
