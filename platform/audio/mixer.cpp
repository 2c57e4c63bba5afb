// The master volume: ALSA's mixer on a machine, the output's own level in its place.
#include "platform/audio/mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <mutex>

#include "platform/audio/internal.h"

namespace kaudio {

std::uint32_t RawToMasterValue(long raw, long min, long max) {
  if (max <= min) return 0;
  raw = std::clamp(raw, min, max);
  const long long span = static_cast<long long>(max) - min;
  return static_cast<std::uint32_t>(((raw - min) * static_cast<long long>(kMaxMasterVolume) + span / 2) / span);
}

long MasterValueToRaw(std::uint32_t value, long min, long max) {
  if (max <= min) return min;
  value = std::min(value, kMaxMasterVolume);
  const long long span = static_cast<long long>(max) - min;
  return static_cast<long>(min + (value * span + kMaxMasterVolume / 2) / kMaxMasterVolume);
}

long MasterMixer::Read() {
  std::unique_ptr<VolumeControl> c = factory_ ? factory_(card_) : nullptr;
  long min = 0, max = 0, raw = 0;
  if (!c || !c->Range(&min, &max) || !c->Get(&raw)) return -1;
  if (remembered_ && raw == rememberedRaw_) return rememberedValue_;
  remembered_ = false;
  return RawToMasterValue(raw, min, max);
}

bool MasterMixer::Write(std::uint32_t value) {
  value = std::min(value, kMaxMasterVolume);
  std::unique_ptr<VolumeControl> c = factory_ ? factory_(card_) : nullptr;
  long min = 0, max = 0;
  if (!c || !c->Range(&min, &max)) return false;
  const long raw = MasterValueToRaw(value, min, max);
  if (!c->Set(raw)) return false;
  remembered_ = true;
  rememberedRaw_ = raw;
  rememberedValue_ = value;
  return true;
}

namespace {

// A card's mixer opened for one element: "Master" when it has a playback volume, else the first
// element that has one.
class AlsaVolume : public VolumeControl {
 public:
  ~AlsaVolume() override {
    if (h_) snd_mixer_close(h_);
  }
  bool Open(const std::string& card) {
    if (snd_mixer_open(&h_, 0) < 0) {
      h_ = nullptr;
      return false;
    }
    if (snd_mixer_attach(h_, card.c_str()) < 0 || snd_mixer_selem_register(h_, nullptr, nullptr) < 0 ||
        snd_mixer_load(h_) < 0)
      return false;
    snd_mixer_elem_t* first = nullptr;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(h_); e; e = snd_mixer_elem_next(e)) {
      if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_playback_volume(e)) continue;
      if (std::string(snd_mixer_selem_get_name(e)) == "Master") {
        e_ = e;
        break;
      }
      if (!first) first = e;
    }
    if (!e_) e_ = first;
    return e_ != nullptr;
  }
  bool Range(long* min, long* max) override { return snd_mixer_selem_get_playback_volume_range(e_, min, max) == 0; }
  bool Get(long* raw) override {
    return snd_mixer_selem_get_playback_volume(e_, SND_MIXER_SCHN_FRONT_LEFT, raw) == 0 ||
           snd_mixer_selem_get_playback_volume(e_, SND_MIXER_SCHN_MONO, raw) == 0;
  }
  bool Set(long raw) override { return snd_mixer_selem_set_playback_volume_all(e_, raw) == 0; }

 private:
  snd_mixer_t* h_ = nullptr;
  snd_mixer_elem_t* e_ = nullptr;
};

// ALSA writes its complaints (a missing card, a missing configuration of its plugins) to standard
// error, several lines at every open, also when SDL opens the sound device. They say no more than
// the failed open itself, which the callers report their own way (the output's log line names
// SDL's reason), so they are dropped.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The recording's master level as a control of 0..65535 steps.
class RecordingVolume : public VolumeControl {
 public:
  bool Range(long* min, long* max) override {
    *min = 0;
    *max = kMaxMasterVolume;
    return true;
  }
  bool Get(long* raw) override {
    *raw = detail::Output::Get().MasterLevel();
    return true;
  }
  bool Set(long raw) override {
    detail::Output::Get().SetMasterLevel(static_cast<std::uint32_t>(std::max(raw, 0L)));
    return true;
  }
};

std::unique_ptr<VolumeControl> OpenRecordingVolume(const std::string&) { return std::make_unique<RecordingVolume>(); }

std::mutex g_mixerM;
std::shared_ptr<MasterMixer> g_mixer;

std::shared_ptr<MasterMixer> RecordingMixer() {
  static std::shared_ptr<MasterMixer> recording = std::make_shared<MasterMixer>(&OpenRecordingVolume);
  return recording;
}

// The hardware control to try first: the one set, else ALSA's default card unless the recording
// sink replaces the card. Null: the output's own level alone.
std::shared_ptr<MasterMixer> HardwareMixer() {
  std::lock_guard lk(g_mixerM);
  if (g_mixer) return g_mixer;
  static std::shared_ptr<MasterMixer> alsa = std::make_shared<MasterMixer>(&OpenAlsaVolume);
  return detail::Output::Get().RecordingChosen() ? nullptr : alsa;
}

}  // namespace

namespace detail {

void QuietSoundSystem() {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(&QuietAlsa); });
}

}  // namespace detail

std::unique_ptr<VolumeControl> OpenAlsaVolume(const std::string& card) {
  detail::QuietSoundSystem();
  auto v = std::make_unique<AlsaVolume>();
  if (!v->Open(card)) return nullptr;
  return v;
}

void SetMasterMixer(std::shared_ptr<MasterMixer> mixer) {
  std::lock_guard lk(g_mixerM);
  g_mixer = std::move(mixer);
}

// Without a hardware control (no card, or none with a playback volume element) the output's own
// level stands for the master volume: it scales the whole mix, whichever sink plays it.
long GetMasterVolume() {
  std::shared_ptr<MasterMixer> hw = HardwareMixer();
  std::lock_guard lk(g_mixerM);  // one mixer access at a time
  const long v = hw ? hw->Read() : -1;
  return v >= 0 ? v : RecordingMixer()->Read();
}

// The write goes to the control the read uses: a card's control that can be read but refuses the
// write leaves the volume as it is (false), rather than turning the output's level to a value read
// from the card.
bool SetMasterVolume(long value) {
  const auto v = static_cast<std::uint32_t>(std::clamp(value, 0L, static_cast<long>(kMaxMasterVolume)));
  std::shared_ptr<MasterMixer> hw = HardwareMixer();
  std::lock_guard lk(g_mixerM);
  if (hw && hw->Read() >= 0) return hw->Write(v);
  return RecordingMixer()->Write(v);
}

}  // namespace kaudio
