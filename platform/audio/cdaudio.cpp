// The audio-CD drive through libcdio, its audio read with libcdio-paranoia into a player.
#include "platform/audio/cdaudio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/audio/audio.h"

namespace kaudio {

namespace {

// libcdio reports a missing drive or image on standard error; the callers report it their way.
void QuietCdio(cdio_log_level_t, const char*) {}
void Quiet() {
  // The log handler is global to libcdio, so one installation serves the whole process, and
  // call_once keeps that true when several threads open drives at once.
  static std::once_flag once;
  std::call_once(once, [] { cdio_log_set_handler(&QuietCdio); });
}

// Lower-cases only s, so tail must be given in lower case: "DISC.CUE" matches ".cue". The length
// test keeps the start of the comparison from falling before the beginning of s.
bool EndsWith(const std::string& s, const char* tail) {
  std::string t = tail;
  if (s.size() < t.size()) return false;
  return std::equal(t.begin(), t.end(), s.end() - static_cast<std::ptrdiff_t>(t.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The drive or image, opened.
CdIo_t* OpenDrive(const std::string& drive) {
  // Comes before the first libcdio call here, or a failed open would still print.
  Quiet();
  if (drive.empty()) return nullptr;
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing.
  if (!std::filesystem::exists(drive, ec)) return nullptr;
  if (EndsWith(drive, ".cue")) return cdio_open_cue(drive.c_str());
  if (EndsWith(drive, ".bin")) return cdio_open_bincue(drive.c_str());
  return cdio_open(drive.c_str(), DRIVER_DEVICE);
}

bool IsImage(const std::string& drive) { return EndsWith(drive, ".cue") || EndsWith(drive, ".bin"); }

// The sectors [first, end) of a disc as 44.1 kHz stereo frames, read through paranoia on a
// handle of its own (the player's thread reads it).
class CdRangeSource : public PcmSource {
 public:
  // Takes the layers down from the top: paranoia reads through d_, which reads through cd_. The
  // no_free_cdio variant leaves cd_ alone, so that it is destroyed exactly once, below. The null
  // tests cover an Open that stopped halfway.
  ~CdRangeSource() override {
    if (p_) cdio_paranoia_free(p_);
    if (d_) cdio_cddap_close_no_free_cdio(d_);
    if (cd_) cdio_destroy(cd_);
  }
  // On failure the handles opened so far stay in the members for the destructor to free. Read and
  // Seek use p_ unchecked, so they may be called only after Open has succeeded.
  bool Open(const std::string& drive, lsn_t first, lsn_t end) {
    cd_ = OpenDrive(drive);
    if (!cd_) return false;
    char* message = nullptr;
    d_ = cdio_cddap_identify_cdio(cd_, CDDA_MESSAGE_FORGETIT, &message);
    if (message) cdio_cddap_free_messages(message);
    if (!d_ || cdio_cddap_open(d_) != 0) return false;
    p_ = cdio_paranoia_init(d_);
    if (!p_) return false;
    // An image reads exactly; a drive gets paranoia's checks, skipping what cannot be mended.
    paranoia_modeset(p_, IsImage(drive) ? PARANOIA_MODE_DISABLE : PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    first_ = first;
    end_ = end;
    return Seek(0);
  }
  int Rate() const override { return 44100; }
  int Channels() const override { return 2; }
  // 75 sectors give 75 * 588 = 44100 frames, one second. The cast widens before the
  // multiplication.
  std::int64_t Frames() const override { return static_cast<std::int64_t>(end_ - first_) * kCdSamplesPerFrame; }
  // Fills out across sector borders; n and the result count stereo frames, not single values.
  // Returns 0 at the end of the range and -1 only when a read fails with nothing delivered yet;
  // after a partial delivery the short count goes out and the next call tries the disc again.
  long Read(std::int16_t* out, std::size_t n) override {
    std::size_t got = 0;
    while (got < n) {
      // A sector is fetched when the last one is used up, or when Seek has dropped it.
      if (skip_ >= kCdSamplesPerFrame || !sector_) {
        if (next_ >= end_) break;
        sector_ = cdio_paranoia_read(p_, nullptr);
        if (!sector_) return got ? static_cast<long>(got) : -1;
        ++next_;
        // Reset only after a used-up sector: following a Seek, skip_ holds the offset wanted
        // inside the sector just read and must survive.
        if (skip_ >= kCdSamplesPerFrame) skip_ = 0;
      }
      const std::size_t take = std::min<std::size_t>(n - got, static_cast<std::size_t>(kCdSamplesPerFrame - skip_));
      std::copy_n(sector_ + skip_ * 2, take * 2, out + got * 2);
      got += take;
      skip_ += static_cast<long>(take);
    }
    return static_cast<long>(got);
  }
  // Splits the frame into a sector and an offset: frame 600 is sector first_ + 1 with skip_ 12, so
  // the next Read takes at most 576 frames from that sector. A position at end_ is accepted and
  // makes Read return 0.
  bool Seek(std::uint64_t frame) override {
    const lsn_t sector = first_ + static_cast<lsn_t>(frame / kCdSamplesPerFrame);
    if (sector > end_) return false;
    cdio_paranoia_seek(p_, sector, SEEK_SET);
    next_ = sector;
    sector_ = nullptr;
    skip_ = static_cast<long>(frame % kCdSamplesPerFrame);
    return true;
  }

 private:
  CdIo_t* cd_ = nullptr;
  cdrom_drive_t* d_ = nullptr;
  cdrom_paranoia_t* p_ = nullptr;
  lsn_t first_ = 0, end_ = 0, next_ = 0;
  const std::int16_t* sector_ = nullptr;  // the sector read last, paranoia's buffer
  long skip_ = 0;                          // its frames already delivered
};

}  // namespace

// Works in units of 1/75 s: 4727 frames are 1 minute (4500), 3 seconds (225) and 2 frames,
// "01:03:02". Negative counts show as zero.
std::string CdTimeText(long frames) {
  if (frames < 0) frames = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", frames / (60 * kCdFramesPerSecond),
                frames / kCdFramesPerSecond % 60, frames % kCdFramesPerSecond);
  return buf;
}

bool ParseCdTime(const std::string& text, long* frames) {
  int m = 0, s = 0, f = 0, used = 0;
  // %n stores how many characters were consumed and is not counted in the result, so comparing it
  // with the size rejects trailing text.
  if (std::sscanf(text.c_str(), "%d:%d:%d%n", &m, &s, &f, &used) != 3 || used != static_cast<int>(text.size()))
    return false;
  // Minutes have no upper limit here; Play and Seek check the time against the disc. *frames is
  // written only on success.
  if (m < 0 || s < 0 || s > 59 || f < 0 || f >= kCdFramesPerSecond) return false;
  *frames = (static_cast<long>(m) * 60 + s) * kCdFramesPerSecond + f;
  return true;
}

// Owns the libcdio handle. Sectors are stored as libcdio counts them, and Start and End add the
// 150 pregap frames, so sector 0 is reported as 00:02:00.
struct CdAudio::Disc {
  CdIo_t* cd = nullptr;
  std::vector<lsn_t> start;   // per track, 1-based (index 0 unused)
  std::vector<bool> audio;
  lsn_t leadout = 0;
  ~Disc() {
    if (cd) cdio_destroy(cd);
  }
  int Tracks() const { return static_cast<int>(start.size()) - 1; }
  // Absolute frames (the device's times) of a track's start and of its end.
  long Start(int t) const { return start[t] + kCdPregapFrames; }
  // A track ends where the next one starts, the last at the leadout.
  long End(int t) const { return (t < Tracks() ? start[t + 1] : leadout) + kCdPregapFrames; }
};

namespace {

// Reads the track table; null without a readable disc.
std::unique_ptr<CdAudio::Disc> ReadDisc(const std::string& drive);

}  // namespace

CdAudio::CdAudio() = default;

CdAudio::~CdAudio() {
  EndPlayer();
  delete disc_;
}

std::string CdAudio::FindDrive() {
  Quiet();
  // A variable that is set but empty yields an empty name, and the system's default drive is then
  // not looked up.
  if (const char* named = std::getenv("KELDRA_CDROM")) return named;
  char* device = cdio_get_default_device(nullptr);
  std::string drive = device ? device : "";
  cdio_free(device);
  return drive;
}

namespace {

std::unique_ptr<CdAudio::Disc> ReadDisc(const std::string& drive) {
  CdIo_t* cd = OpenDrive(drive);
  if (!cd) return nullptr;
  auto disc = std::make_unique<CdAudio::Disc>();
  // From here the Disc owns the handle, so each early return below closes it.
  disc->cd = cd;
  const track_t first = cdio_get_first_track_num(cd);
  const track_t count = cdio_get_num_tracks(cd);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return nullptr;
  disc->start.assign(1, 0);
  disc->audio.assign(1, false);
  // Entries are numbered by their place in the table: on a disc whose first track is number 3,
  // that track becomes entry 1.
  for (track_t t = first; t < first + count; ++t) {
    const lsn_t lsn = cdio_get_track_lsn(cd, t);
    if (lsn == CDIO_INVALID_LSN) return nullptr;
    disc->start.push_back(lsn);
    disc->audio.push_back(cdio_get_track_format(cd, t) == TRACK_FORMAT_AUDIO);
  }
  disc->leadout = cdio_get_track_lsn(cd, CDIO_CDROM_LEADOUT_TRACK);
  if (disc->leadout == CDIO_INVALID_LSN || disc->leadout < disc->start.back()) return nullptr;
  return disc;
}

}  // namespace

bool CdAudio::DiscReadable(const std::string& drive) { return ReadDisc(drive) != nullptr; }

bool CdAudio::IsAudioDisc(const std::string& drive) {
  std::unique_ptr<Disc> disc = ReadDisc(drive);
  if (!disc) return false;
  // Skips the placeholder at index 0, whose false would fail the test. ReadDisc refuses a disc
  // without tracks, so the range is not empty.
  return std::all_of(disc->audio.begin() + 1, disc->audio.end(), [](bool a) { return a; });
}

// The pointer returned holds only until the next GetDisc, Open or Close. A changed disc also ends
// the player, whose range belonged to the old one. When reading fails disc_ stays null, so the
// next request tries again.
CdAudio::Disc* CdAudio::GetDisc() {
  if (disc_ && cdio_get_media_changed(disc_->cd) == 1) {
    EndPlayer();
    delete disc_;
    disc_ = nullptr;
  }
  if (!disc_) {
    if (drive_.empty()) drive_ = FindDrive();
    disc_ = ReadDisc(drive_).release();
  }
  return disc_;
}

bool CdAudio::Open() {
  EndPlayer();
  delete disc_;
  disc_ = nullptr;
  drive_ = FindDrive();
  if (drive_.empty()) return Fail(kCdNoDrive);
  if (!GetDisc()) return Fail(kCdNoDisc);
  open_ = true;
  stoppedAt_ = kCdPregapFrames;
  error_ = kCdOk;
  return true;
}

void CdAudio::Close() {
  EndPlayer();
  delete disc_;
  disc_ = nullptr;
  drive_.clear();
  open_ = false;
  error_ = kCdOk;
}

// Clearing the pointer makes repeated calls harmless and turns PositionFrames to stoppedAt_.
void CdAudio::EndPlayer() {
  if (player_) player_->Release();
  player_ = nullptr;
}

CdMode CdAudio::Mode() {
  if (!GetDisc()) {
    error_ = kCdNoDisc;
    return CdMode::NotReady;
  }
  error_ = kCdOk;
  PlayerStatus st;
  if (player_ && player_->GetStatus(&st)) {
    if (st.playing) return CdMode::Playing;
    if (st.paused) return CdMode::Paused;
  }
  // Reached without a player, and also when the player is neither playing nor paused.
  return CdMode::Stopped;
}

bool CdAudio::MediaPresent() {
  error_ = GetDisc() ? kCdOk : kCdNoDisc;
  return error_ == kCdOk;
}

int CdAudio::TrackCount() {
  Disc* d = GetDisc();
  error_ = d ? kCdOk : kCdNoDisc;
  return d ? d->Tracks() : 0;
}

std::string CdAudio::TrackStart(int track) {
  Disc* d = GetDisc();
  // The comma operator records the error code, then returns the empty string.
  if (!d) return Fail(kCdNoDisc), std::string();
  if (track < 1 || track > d->Tracks()) return Fail(kCdBadTrack), std::string();
  error_ = kCdOk;
  return CdTimeText(d->Start(track));
}

std::string CdAudio::TrackLength(int track) {
  Disc* d = GetDisc();
  if (!d) return Fail(kCdNoDisc), std::string();
  if (track < 1 || track > d->Tracks()) return Fail(kCdBadTrack), std::string();
  error_ = kCdOk;
  return CdTimeText(d->End(track) - d->Start(track));
}

// With a player, its sample position is added to the start of the range: playFrom_ 150 and 44100
// samples give 150 + 75 = 225, "00:03:00".
long CdAudio::PositionFrames() {
  if (player_) {
    StreamTime t;
    if (player_->GetPosition(&t)) return playFrom_ + static_cast<long>(t.samples / kCdSamplesPerFrame);
  }
  return stoppedAt_;
}

std::string CdAudio::Position() {
  if (!GetDisc()) return Fail(kCdNoDisc), std::string();
  error_ = kCdOk;
  return CdTimeText(PositionFrames());
}

int CdAudio::CurrentTrack() {
  Disc* d = GetDisc();
  if (!d) return Fail(kCdNoDisc), 0;
  error_ = kCdOk;
  const long pos = PositionFrames();
  // Searches from the last track down, so the first start at or before the position is the right
  // one.
  for (int t = d->Tracks(); t >= 1; --t)
    if (pos >= d->Start(t)) return t;
  return 1;
}

bool CdAudio::Play(const std::string& from, const std::string& to) {
  Disc* d = GetDisc();
  if (!d) return Fail(kCdNoDisc);
  long a = 0, b = 0;
  if (!ParseCdTime(from, &a) || !ParseCdTime(to, &b)) return Fail(kCdBadTime);
  const long first = d->Start(1), last = d->End(d->Tracks());
  // The end is exclusive, so b may equal the end of the last track. The checks precede EndPlayer:
  // a refused time leaves the current play running.
  if (a < first || b > last || a >= b) return Fail(kCdBadTime);
  EndPlayer();
  auto source = std::make_unique<CdRangeSource>();
  // Takes the pregap off again to get libcdio's sectors: "00:02:00" becomes sector 0.
  if (!source->Open(drive_, static_cast<lsn_t>(a - kCdPregapFrames), static_cast<lsn_t>(b - kCdPregapFrames)))
    return Fail(kCdCannotRead);
  player_ = CreatePlayer();
  if (!player_ || !player_->OpenSource(std::move(source)) || !player_->Play()) {
    EndPlayer();
    return Fail(kCdCannotRead);
  }
  playFrom_ = a;
  stoppedAt_ = a;
  error_ = kCdOk;
  return true;
}

bool CdAudio::Resume() {
  if (!GetDisc()) return Fail(kCdNoDisc);
  PlayerStatus st;
  if (!player_ || !player_->GetStatus(&st) || !st.paused) return Fail(kCdNotPaused);
  if (!player_->Resume()) return Fail(kCdCannotRead);
  error_ = kCdOk;
  return true;
}

// Succeeds with a disc present even when nothing is playing.
bool CdAudio::Pause() {
  if (!GetDisc()) return Fail(kCdNoDisc);
  error_ = kCdOk;
  PlayerStatus st;
  if (player_ && player_->GetStatus(&st) && st.playing) player_->Pause();
  return true;
}

bool CdAudio::Stop() {
  if (!GetDisc()) return Fail(kCdNoDisc);
  // Must be read before EndPlayer, since the position comes from the player.
  stoppedAt_ = PositionFrames();
  EndPlayer();
  error_ = kCdOk;
  return true;
}

// Only moves the stored position; a later Play starts from its own argument. The very end of the
// disc is allowed.
bool CdAudio::Seek(const std::string& to) {
  Disc* d = GetDisc();
  if (!d) return Fail(kCdNoDisc);
  long a = 0;
  if (!ParseCdTime(to, &a) || a < d->Start(1) || a > d->End(d->Tracks())) return Fail(kCdBadTime);
  EndPlayer();
  stoppedAt_ = a;
  error_ = kCdOk;
  return true;
}

}  // namespace kaudio
