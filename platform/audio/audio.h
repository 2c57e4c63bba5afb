#pragma once
// The audio-player object the programs play sound through: a file (WAV, MP3 and whatever else
// the file decoder recognises) or a memory MP3 stream fed by the caller, played on the player's
// own thread into the shared output (see output.h), with its own left/right volume.
//
// Each caller owns its players: CreatePlayer, use, Close, Release. Every operation may be
// called from any thread; none of them waits for the sound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kaudio {

class Decoder;

// Version number the player reports (callers refuse 189 or less).
constexpr int kPlayerVersion = 200;

// Format codes of OpenFile / OpenMemoryStream.
constexpr int kFormatMp3 = 1;
constexpr int kFormatAutodetect = 1000;

// Callback messages (also the bits of the mask given to SetCallback).
constexpr unsigned kMsgStreamNeedMoreData = 0x800000;

// Seek: time format and method.
constexpr int kTimeFormatSeconds = 2;
constexpr int kSeekFromBeginning = 1;

// A time in the stream: seven 32-bit values, the whole seconds first, the whole milliseconds
// second, then the sample frames and the same time as hours, minutes, seconds, milliseconds.
struct StreamTime {
  std::uint32_t sec = 0;
  std::uint32_t ms = 0;
  std::uint32_t samples = 0;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  std::uint32_t millisecond = 0;
};
static_assert(sizeof(StreamTime) == 28);

// What an opened file or stream is. The length is at byte offset 16, as the callers expect.
struct StreamInfo {
  std::uint32_t sampleRate = 0;
  std::uint32_t channels = 0;
  std::uint32_t vbr = 0;      // 1 when the bit rate varies
  std::uint32_t bitrate = 0;  // kbit/s, the average over the file
  StreamTime length;          // 0 for a memory stream
};
static_assert(offsetof(StreamInfo, length) == 16);

struct PlayerStatus {
  bool playing = false;
  bool paused = false;
  // The play ended because the output lost its sound device, not at the end of the file.
  bool failed = false;
};

class Player;

// A source of 16-bit PCM frames that a player plays as it plays a file (the tracks of an audio
// CD). The player reads it on its own thread only.
class PcmSource {
 public:
  virtual ~PcmSource() = default;
  virtual int Rate() const = 0;
  virtual int Channels() const = 0;  // 1 or 2
  virtual std::int64_t Frames() const = 0;
  // Up to n frames (n x Channels() samples, interleaved) into out: how many came, 0 at the end,
  // -1 when the source cannot be read.
  virtual long Read(std::int16_t* out, std::size_t n) = 0;
  // Moves to a frame counted from the source's start.
  virtual bool Seek(std::uint64_t frame) = 0;
};

// Called on the player's own thread; the return value is ignored. For
// kMsgStreamNeedMoreData the memory stream has played everything pushed so far; the callback
// may push more data at once (PushStreamData) or later from any thread.
using PlayerCallback = int (*)(Player* player, void* userData, unsigned message, std::uintptr_t param1,
                               std::uintptr_t param2);

class Player {
 public:
  struct Core;

  int GetVersion() const { return kPlayerVersion; }

  // Opens a file, closing whatever was open. The path is wide, or narrow in the installation's
  // code page; '\' separators and a case that differs from the disk are resolved. Format
  // kFormatAutodetect takes the format from the file, kFormatMp3 accepts MP3 only. False when
  // the file cannot be opened or decoded; nothing is open then.
  bool OpenFile(std::wstring_view path, int format);
  bool OpenFile(const char* narrowPath, int format);
  bool OpenFile(const wchar_t* path, int format) { return OpenFile(std::wstring_view(path ? path : L""), format); }

  // Opens a PCM source, closing whatever was open; it then plays, pauses, seeks and reports its
  // length and position as a file does. False for a source without rate or channels.
  bool OpenSource(std::unique_ptr<PcmSource> source);

  // Length, rate and channels of what is open; false when nothing is.
  bool GetStreamInfo(StreamInfo* info) const;

  // Opens a dynamic buffered memory stream of MP3 data (format kFormatMp3) starting with this
  // block, closing whatever was open.
  bool OpenMemoryStream(const void* data, std::size_t size, int format);
  // Queues a block of the memory stream for playing.
  bool PushStreamData(const void* data, std::size_t size);

  // The function called for the messages in mask (kMsgStreamNeedMoreData); null removes it.
  // `keep`, when given, owns what userData points to: the player holds it as long as its thread
  // may still call the function, past a Release that had to leave that thread running.
  bool SetCallback(PlayerCallback callback, unsigned messageMask, void* userData, std::shared_ptr<void> keep = {});

  // Play starts at the current position (the beginning after open, Stop or the end of the
  // file); Stop ends playing and goes back to the beginning; Pause and Resume keep the
  // position. Each returns at once.
  bool Play();
  bool Stop();
  bool Pause();
  bool Resume();

  // Moves the position; time format kTimeFormatSeconds, method kSeekFromBeginning. Files only.
  bool Seek(int timeFormat, const StreamTime& time, int method);

  // This player's output level, left and right, in percent (0..100).
  bool GetPlayerVolume(int* left, int* right) const;
  bool SetPlayerVolume(int left, int right);

  // The play position, counted in played samples.
  bool GetPosition(StreamTime* position) const;
  bool GetStatus(PlayerStatus* status) const;

  // Closes the file or stream; the player stays usable.
  bool Close();
  // Closes and destroys the player. Safe while playing and from inside the player's callback. A
  // callback still running when the player's thread is left to finish (busy beyond the wait, or
  // the caller itself) may go on using the player and its user data: both are destroyed only when
  // that thread ends.
  void Release();

 private:
  friend Player* CreatePlayer();
  Player();
  // Takes an opened decoder as what the player plays.
  bool Adopt(std::unique_ptr<Decoder> dec);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  std::shared_ptr<Core> core_;  // shared with the player's thread and the output
};

// The factory: a new player, or null.
Player* CreatePlayer();

// Length of an audio file as a player would report it after opening (whole seconds and
// milliseconds), through the same decoders; false when it cannot be opened.
bool ProbeLength(std::wstring_view path, StreamTime* length);

// Fills a stream time from a count of sample frames at a rate.
StreamTime MakeStreamTime(std::uint64_t frames, std::uint32_t rate);

}  // namespace kaudio
