#pragma once
// The master volume of the PC's sound output, read and written as one value 0..65535 for all
// channels. On a machine the value maps onto the ALSA mixer: the playback "Master" element of the
// default card, or its first element with a playback volume. While the recording sink replaces
// the sound card, and on a machine without such a control, the output's own master level takes
// its place, so that the master volume can always be read and written.
#include <cstdint>
#include <memory>
#include <string>

namespace kaudio {

constexpr std::uint32_t kMaxMasterVolume = 65535;

// One hardware volume control with its raw range (the seam under the ALSA mixer).
class VolumeControl {
 public:
  virtual ~VolumeControl() = default;
  // False when there is no control (no card, no playback volume element).
  virtual bool Range(long* min, long* max) = 0;
  virtual bool Get(long* raw) = 0;   // the first channel
  virtual bool Set(long raw) = 0;    // every channel
};

// Raw control values and the 0..65535 value, rounded to the nearest step.
std::uint32_t RawToMasterValue(long raw, long min, long max);
long MasterValueToRaw(std::uint32_t value, long min, long max);

// The master volume over volume controls: each read or write opens a control from the factory
// (so that a card that comes or goes is seen), converts, and closes it again. A read that finds
// the raw value it last wrote reports the value it was given, so that small steps on a coarse
// control add up instead of rounding back.
class MasterMixer {
 public:
  using Factory = std::unique_ptr<VolumeControl> (*)(const std::string& card);
  explicit MasterMixer(Factory factory, std::string card = "default") : factory_(factory), card_(std::move(card)) {}
  virtual ~MasterMixer() = default;
  // The value, or -1 when no control can be read.
  virtual long Read();
  // False when no control can be written.
  virtual bool Write(std::uint32_t value);

 private:
  Factory factory_;
  std::string card_;
  bool remembered_ = false;
  long rememberedRaw_ = 0;
  std::uint32_t rememberedValue_ = 0;
};

// The ALSA control of a card ("default", "hw:0", ...): null when the card cannot be opened or
// has no playback volume element.
std::unique_ptr<VolumeControl> OpenAlsaVolume(const std::string& card);

// The hardware control GetMasterVolume and SetMasterVolume try first. Null (the default) chooses
// by the output: none while the recording sink replaces the card, else ALSA's default card. When
// the control cannot be read, the output's own level is read and written in its place; a control
// that can be read is the one written, also when it refuses the write.
void SetMasterMixer(std::shared_ptr<MasterMixer> mixer);

// The current master volume 0..65535.
long GetMasterVolume();
// Writes the master volume (clamped to 0..65535).
bool SetMasterVolume(long value);

}  // namespace kaudio
