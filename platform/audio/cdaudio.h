#pragma once
// The audio-CD drive, driven as a CD audio device is: open it, ask its mode, the disc's tracks,
// their starts and lengths and the play position as "mm:ss:ff" times (minutes, seconds and CD
// frames of 1/75 s from the start of the disc, track 1 starting at 00:02:00), play a range,
// pause, continue, stop and seek. The drive is the one KELDRA_CDROM names (a drive's device or
// a cue/bin disc image), else the system's first CD drive. The disc's audio plays through a
// player into the output, read with libcdio-paranoia.
//
// One object serves one thread; the playing happens on the player's own thread.
#include <string>

namespace kaudio {

class Player;

constexpr long kCdFramesPerSecond = 75;
constexpr long kCdSamplesPerFrame = 588;  // stereo samples of 44.1 kHz audio per CD frame
constexpr long kCdPregapFrames = 150;     // the disc's first two seconds

// "mm:ss:ff" of a count of CD frames, and back (false for anything else).
std::string CdTimeText(long frames);
bool ParseCdTime(const std::string& text, long* frames);

enum class CdMode { NotReady, Stopped, Playing, Paused };

// Error codes the requests leave behind.
enum CdError {
  kCdOk = 0,
  kCdNoDrive = 1,     // no drive, or the named one cannot be opened
  kCdNoDisc = 2,      // no readable disc
  kCdBadTrack = 3,    // no such track
  kCdBadTime = 4,     // a time outside the disc, or not "mm:ss:ff"
  kCdNotPaused = 5,   // continue without a pause
  kCdCannotRead = 6,  // the disc's audio cannot be read
};

class CdAudio {
 public:
  CdAudio();
  ~CdAudio();
  CdAudio(const CdAudio&) = delete;
  CdAudio& operator=(const CdAudio&) = delete;

  // The drive: KELDRA_CDROM when set, else the system's first CD drive; empty when none.
  static std::string FindDrive();
  // Whether a disc in the drive can be read at all.
  static bool DiscReadable(const std::string& drive);
  // Whether the disc holds at least one track and every track is audio.
  static bool IsAudioDisc(const std::string& drive);

  // Opens the device on the drive found now; false when no disc can be read there.
  bool Open();
  // Stops playing and closes the device.
  void Close();
  bool IsOpen() const { return open_; }

  // Every request below reaches the drive whether or not Open was called.
  CdMode Mode();
  bool MediaPresent();
  int TrackCount();  // 0 without a disc
  int CurrentTrack();  // the track under the position; 0 without a disc
  // Times as "mm:ss:ff"; empty on failure (see LastError).
  std::string TrackStart(int track);
  std::string TrackLength(int track);
  std::string Position();
  // Plays from one time to another (the end excluded).
  bool Play(const std::string& from, const std::string& to);
  // Continues a paused play.
  bool Resume();
  bool Pause();
  // Stops playing; the position stays where the play was.
  bool Stop();
  // Stops playing and moves the position.
  bool Seek(const std::string& to);

  int LastError() const { return error_; }

  struct Disc;  // the track table of the disc in the drive

 private:
  // The disc in the drive, read now when it is not known; null without one.
  Disc* GetDisc();
  bool Fail(int error) {
    error_ = error;
    return false;
  }
  long PositionFrames();
  void EndPlayer();

  bool open_ = false;
  int error_ = kCdOk;
  std::string drive_;
  Disc* disc_ = nullptr;
  Player* player_ = nullptr;
  long playFrom_ = 0;     // absolute frames where the player's range starts
  long stoppedAt_ = kCdPregapFrames;
};

}  // namespace kaudio
