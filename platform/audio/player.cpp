// The player object: opening, control and the player's own decoding thread.
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/audio/internal.h"
#include "platform/base/codepage.h"
#include "platform/fs/fs.h"

namespace kaudio {

using detail::Output;
using State = Player::Core::State;

namespace {

// How long Release waits for the player's thread (busy in a callback, say) before leaving it.
constexpr auto kThreadStopWait = std::chrono::seconds(2);
// How long a pull waits for a player's thread to deliver frames.
constexpr auto kPullWait = std::chrono::seconds(5);

// A PCM source seen as a decoder: 16-bit frames to stereo floats.
class PcmSourceDecoder : public Decoder {
 public:
  // Rate, channel count and length are copied once here. OpenSource has already refused anything
  // but one or two channels and a positive rate, and Read relies on that.
  explicit PcmSourceDecoder(std::unique_ptr<PcmSource> s) : s_(std::move(s)) {
    rate_ = s_->Rate();
    channels_ = s_->Channels();
    frames_ = s_->Frames();
  }
  // Fewer frames than asked for is reported as End, so a source has to fill every request until
  // its data runs out; a short read in the middle would stop the player there.
  std::size_t Read(float* out, std::size_t n, Status* status) override {
    buf_.resize(n * static_cast<std::size_t>(channels_));
    long got = s_->Read(buf_.data(), n);
    if (got < 0) {
      *status = Error;
      return 0;
    }
    // A count larger than the request is cut to n, which keeps the loop inside buf_ and out.
    const std::size_t frames = std::min<std::size_t>(static_cast<std::size_t>(got), n);
    for (std::size_t i = 0; i < frames; ++i) {
      float l = buf_[i * channels_] / 32768.0f;
      // Mono is played on both sides. Dividing by 32768 maps -32768 to -1.0 and 32767 to just
      // under 1.0.
      float r = channels_ > 1 ? buf_[i * channels_ + 1] / 32768.0f : l;
      out[2 * i] = l;
      out[2 * i + 1] = r;
    }
    *status = frames < n ? End : Ok;
    return frames;
  }
  bool SeekFrame(std::uint64_t frame) override { return s_->Seek(frame); }

 private:
  std::unique_ptr<PcmSource> s_;
  std::vector<std::int16_t> buf_;
};

}  // namespace

// sec, ms and samples each give the whole time in their own unit, while hour, minute, second and
// millisecond are its parts. For 2756250 frames at 44100 Hz, ms is 62500 and sec 62, split into
// minute 1, second 2, millisecond 500. A rate of 0 (a stream not decoded yet) gives the default
// StreamTime.
StreamTime MakeStreamTime(std::uint64_t frames, std::uint32_t rate) {
  StreamTime t;
  if (rate == 0) return t;
  std::uint64_t ms = frames * 1000 / rate;
  t.sec = static_cast<std::uint32_t>(frames / rate);
  t.ms = static_cast<std::uint32_t>(ms);
  t.samples = static_cast<std::uint32_t>(frames);
  t.hour = static_cast<std::uint32_t>(ms / 3600000);
  t.minute = static_cast<std::uint32_t>(ms / 60000 % 60);
  t.second = static_cast<std::uint32_t>(ms / 1000 % 60);
  t.millisecond = static_cast<std::uint32_t>(ms % 1000);
  return t;
}

namespace detail {

// Positions are fixed point with 32 fraction bits, counted in input frames: 22050 to 44100 Hz
// gives a step of 2^31, half an input frame per output frame.
void Resampler::Reset(int from, int to) {
  from_ = from;
  to_ = to;
  step_ = to > 0 ? (static_cast<std::uint64_t>(from) << 32) / static_cast<std::uint64_t>(to) : 0;
  pos_ = std::uint64_t(1) << 32;  // the first output is the first input frame
  prev_[0] = prev_[1] = 0;
}

// Interpolates linearly between neighbouring input frames and appends to out. pos_ and prev_ carry
// over between calls, so a sound cut into blocks comes out without a seam at the joins.
void Resampler::Process(const float* in, std::size_t n, std::vector<float>& out) {
  // An empty block has no last frame to remember: 2 * (n - 1) below would wrap around.
  if (n == 0) return;
  if (from_ == to_) {
    out.insert(out.end(), in, in + 2 * n);
    return;
  }
  const std::uint64_t end = static_cast<std::uint64_t>(n) << 32;
  // Index 0 is the last frame of the previous block and index i is in[i - 1]. As pos_ stays below
  // n, i + 1 is at most n, so the right-hand neighbour is inside this block.
  auto at = [&](std::size_t i, int c) { return i == 0 ? prev_[c] : in[2 * (i - 1) + c]; };
  while (pos_ < end) {
    std::size_t i = static_cast<std::size_t>(pos_ >> 32);
    float f = static_cast<float>(pos_ & 0xFFFFFFFFu) / 4294967296.0f;
    for (int c = 0; c < 2; ++c) {
      float a = at(i, c);
      out.push_back(f == 0.0f ? a : a + (at(i + 1, c) - a) * f);
    }
    pos_ += step_;
  }
  // The last frame becomes index 0 of the next block. With a half-frame step and n = 2, positions
  // 1.0 and 1.5 are put out, 2.0 is not, and the next block starts at 0.0 on the remembered frame.
  pos_ -= end;
  prev_[0] = in[2 * (n - 1)];
  prev_[1] = in[2 * (n - 1) + 1];
}

// There is no check for room: the caller must pass at most space() frames, or unplayed sound is
// overwritten. Run cuts its count to that.
void FrameRing::Push(const float* frames, std::size_t n) {
  const std::size_t cap = capacity();
  std::size_t tail = (head_ + size_) % cap;
  for (std::size_t i = 0; i < n; ++i) {
    buf_[2 * tail] = frames[2 * i];
    buf_[2 * tail + 1] = frames[2 * i + 1];
    tail = tail + 1 == cap ? 0 : tail + 1;
  }
  size_ += n;
}

// Adds to what out already holds, which is how several players sum into one mix, and removes the
// frames from the ring. n must not exceed size(); Render sees to that.
void FrameRing::MixOut(float* out, std::size_t n, float gainLeft, float gainRight) {
  const std::size_t cap = capacity();
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] += buf_[2 * head_] * gainLeft;
    out[2 * i + 1] += buf_[2 * head_ + 1] * gainRight;
    head_ = head_ + 1 == cap ? 0 : head_ + 1;
  }
  size_ -= n;
}

}  // namespace detail

// ---- core ------------------------------------------------------------------------------------

bool Player::Core::NeedsWork() const {
  // Needs m. Requiring two free blocks also keeps the subtraction of 2 from the space in Run from
  // wrapping below zero.
  return open && state == State::Playing && !eof && !starving && ring.space() >= kBlockFrames * 2;
}

// playedOut counts output frames, the result is in source frames: 44100 played frames of a 22050
// Hz source are 22050. At the end the length itself is returned, so that rounding cannot leave the
// position short of it. Needs m.
std::uint64_t Player::Core::PositionFrames() const {
  if (atEnd && lengthFrames >= 0) return static_cast<std::uint64_t>(lengthFrames);
  std::uint64_t played = srcRate ? playedOut * srcRate / kOutputRate : 0;
  std::uint64_t pos = baseFrames + played;
  if (lengthFrames >= 0) pos = std::min<std::uint64_t>(pos, static_cast<std::uint64_t>(lengthFrames));
  return pos;
}

// Starts a new run at a source frame: nothing decoded ahead, nothing played. Needs decM and m.
void Player::Core::ResetRun(std::uint64_t base) {
  // Bytes waiting in input are not touched here; Close empties them itself.
  ring.Clear();
  eof = false;
  starving = false;
  atEnd = false;
  needDataSent = false;
  failed = false;
  // Lets the decoding thread notice after a callback that the run it was working for has been
  // replaced.
  ++run;
  baseFrames = base;
  playedOut = 0;
  // The interpolation must not blend the first new frame with one from before the jump.
  if (dec && dec->rate() > 0) rs.Reset(dec->rate(), kOutputRate);
}

// Ends paused players as well as playing ones. The ring and the position are kept and atEnd stays
// false, so a Play after the loss goes on from where the sound broke off. The notify releases a
// pull waiting in Render.
void Player::Core::Fail() {
  std::lock_guard lk(m);
  if (!open || state == State::Stopped) return;
  state = State::Stopped;
  failed = true;
  data.notify_all();
}

// playing reports the state at entry, so the pull that plays the last frames still counts as sound
// for the output's quiet time. For a memory stream the result is the number of frames it could not
// give; for files it is 0.
std::size_t Player::Core::Render(float* out, std::size_t frames, bool wait, bool* playing) {
  std::unique_lock lk(m);
  *playing = state == State::Playing;
  if (state != State::Playing) return 0;
  if (wait) {
    // The wait also ends when no more frames can be expected: at the end of the data, while a
    // stream starves, or without a running thread. After the time limit, whatever is in the ring
    // is mixed.
    data.wait_for(lk, kPullWait, [&] {
      return state != State::Playing || ring.size() >= frames || eof || starving || !threadStarted || threadDone;
    });
    if (state != State::Playing) return 0;
  }
  std::size_t n = std::min(frames, ring.size());
  ring.MixOut(out, n, volLeft / 100.0f, volRight / 100.0f);
  // Silence in place of missing frames is not counted, so the position stands still while a stream
  // starves.
  playedOut += n;
  // A starving stream has no eof and therefore stays Playing through the silence.
  if (eof && ring.size() == 0) {
    // The file has been played to its end: stopped, and the next Play starts again.
    state = State::Stopped;
    atEnd = true;
  }
  // Space was freed; NeedsWork decides whether it is enough for the thread to decode again.
  work.notify_all();
  return stream ? frames - n : 0;
}

// The decoding loop. decM guards the decoder and is taken before m everywhere; m guards the rest
// of the state and is released while decoding, so that Render, Pause and PushStreamData do not
// wait for the decoder. The thread owns a share of the core, which therefore outlives the player
// if need be.
void Player::Core::Run(std::shared_ptr<Core> self) {
  Core& c = *self;
  std::vector<float> decoded(kBlockFrames * 2);
  std::vector<float> converted;
  std::unique_lock lk(c.m);
  for (;;) {
    c.work.wait(lk, [&] { return c.quit || c.NeedsWork(); });
    if (c.quit) break;
    // m has to be let go to keep the order decM, then m. In between the player may have been
    // stopped, closed or released, so everything is checked again.
    lk.unlock();
    std::unique_lock dl(c.decM);
    lk.lock();
    if (c.quit) break;
    if (!c.NeedsWork() || !c.dec) {
      lk.unlock();
      dl.unlock();
      lk.lock();
      continue;
    }
    std::vector<std::uint8_t> in;
    // The pushed bytes are taken over whole; pushes made during the decoding collect in the
    // emptied vector for the next round.
    in.swap(c.input);
    std::size_t space = c.ring.space();
    lk.unlock();

    Decoder& dec = *c.dec;
    bool fed = in.empty() || dec.Feed(in.data(), in.size());
    // Read no more than the ring can take once converted to the output rate.
    // A stream whose rate is not known yet is taken at the lowest MP3 rate.
    std::size_t rate = static_cast<std::size_t>(dec.rate() > 0 ? dec.rate() : 8000);
    // The two spare frames cover rounding in the resampler. With 4412 frames free and an 8000 Hz
    // source, 4410 * 8000 / 44100 gives 800 source frames before the clamp, which become about
    // 4410 output frames. The free space can only grow meanwhile, since filling or resetting the
    // ring needs decM.
    std::size_t want = std::clamp<std::size_t>((space - 2) * rate / kOutputRate, 1, kBlockFrames);
    Decoder::Status st = Decoder::Ok;
    std::size_t got = dec.Read(decoded.data(), want, &st);
    if (!fed) st = Decoder::Error;
    converted.clear();
    if (got > 0 && dec.rate() > 0) {
      // Also catches a stream whose rate becomes known, or changes, while it plays.
      if (c.rs.from() != dec.rate()) c.rs.Reset(dec.rate(), kOutputRate);
      c.rs.Process(decoded.data(), got, converted);
    }

    lk.lock();
    // A memory stream opens with rate 0; positions stay at zero until the first decoded rate is
    // stored here.
    if (c.srcRate == 0 && dec.rate() > 0) c.srcRate = static_cast<std::uint32_t>(dec.rate());
    std::size_t frames = std::min(converted.size() / 2, c.ring.space());
    c.ring.Push(converted.data(), frames);
    if (got > 0) c.needDataSent = false;
    bool callNow = false;
    // An error is treated like the end: what is already in the ring plays out, then Render stops
    // the player, without setting failed.
    if (st == Decoder::End || st == Decoder::Error) {
      c.eof = true;
    } else if (st == Decoder::NeedMore && c.input.empty()) {
      // The callback is asked once per shortage; decoded frames or a push arm it again. With no
      // one to ask, or after asking in vain, the thread sleeps until PushStreamData clears
      // starving.
      if (!c.needDataSent && c.callback && (c.callbackMask & kMsgStreamNeedMoreData)) {
        c.needDataSent = true;
        callNow = true;
      } else {
        c.starving = true;
      }
    }
    c.data.notify_all();
    // Both locks are released before the callback, which may thus call Stop, Close or
    // PushStreamData on this player.
    dl.unlock();
    if (callNow) {
      PlayerCallback cb = c.callback;
      void* user = c.callbackUser;
      // What the callback works with stays alive through the call, whatever happens meanwhile.
      std::shared_ptr<void> keep = c.callbackKeep;
      Player* owner = c.owner;
      std::uint64_t run = c.run;
      lk.unlock();
      cb(owner, user, kMsgStreamNeedMoreData, 0, 0);
      keep.reset();
      lk.lock();
      // Nothing pushed during the call (and no new run started): wait for a push.
      if (c.input.empty() && c.run == run) c.starving = true;
      c.data.notify_all();
    }
  }
  // Set under m, as Release reads it under m to decide who destroys the player.
  c.threadDone = true;
  // A player released while this thread ran on is this thread's to destroy.
  Player* orphan = std::exchange(c.orphan, nullptr);
  c.data.notify_all();
  c.work.notify_all();
  lk.unlock();
  // Outside the lock; self still holds the core that the player lets go of here.
  delete orphan;
}

// ---- player ----------------------------------------------------------------------------------

Player::Player() : core_(std::make_shared<Core>(this)) {}

Player::~Player() = default;

// The output shares the core, not the player, so a mix under way stays valid while a player is
// released. Release undoes the registration.
Player* CreatePlayer() {
  Player* p = new (std::nothrow) Player();
  if (p) Output::Get().Register(p->core_);
  return p;
}

// The old sound is closed first, so a failed open leaves the player closed rather than on its
// previous file.
bool Player::OpenFile(std::wstring_view path, int format) {
  Close();
  if (path.empty()) return false;
  return Adopt(OpenFileDecoder(kfs::Resolve(path), format));
}

bool Player::OpenSource(std::unique_ptr<PcmSource> source) {
  Close();
  if (!source || source->Rate() <= 0 || source->Channels() < 1 || source->Channels() > 2) return false;
  return Adopt(std::make_unique<PcmSourceDecoder>(std::move(source)));
}

// Installs an opened decoder, stopped at frame 0. The decoder has to be in place before ResetRun,
// which takes the resampler's rate from it. An unknown (negative) length appears as zero in the
// info.
bool Player::Adopt(std::unique_ptr<Decoder> dec) {
  if (!dec) return false;
  std::lock_guard dl(core_->decM);
  std::lock_guard lk(core_->m);
  Core& c = *core_;
  c.dec = std::move(dec);
  c.open = true;
  c.stream = false;
  c.srcRate = static_cast<std::uint32_t>(c.dec->rate());
  c.lengthFrames = c.dec->frames();
  c.info = StreamInfo{};
  c.info.sampleRate = c.srcRate;
  c.info.channels = static_cast<std::uint32_t>(c.dec->channels());
  c.info.vbr = c.dec->vbr() ? 1 : 0;
  c.info.bitrate = c.dec->bitrateKbps();
  c.info.length = MakeStreamTime(static_cast<std::uint64_t>(std::max<std::int64_t>(c.lengthFrames, 0)), c.srcRate);
  c.state = State::Stopped;
  c.ResetRun(0);
  return true;
}

bool Player::OpenFile(const char* narrowPath, int format) {
  if (!narrowPath) {
    Close();
    return false;
  }
  return OpenFile(std::wstring_view(kbase::NarrowToWide(narrowPath)), format);
}

bool Player::GetStreamInfo(StreamInfo* info) const {
  std::lock_guard lk(core_->m);
  if (!core_->open || !info) return false;
  *info = core_->info;
  // The info of a memory stream is blank at opening; its rate is filled in from what the thread
  // has learnt.
  if (core_->stream) info->sampleRate = core_->srcRate;
  return true;
}

// Length is unknown (-1) and the rate 0 until decoding tells it. Data given here goes to the
// decoder directly; later data comes through PushStreamData.
bool Player::OpenMemoryStream(const void* data, std::size_t size, int format) {
  Close();
  if (format != kFormatMp3) return false;
  std::unique_ptr<Decoder> dec = OpenStreamDecoder(static_cast<const std::uint8_t*>(data), size);
  if (!dec) return false;
  std::lock_guard dl(core_->decM);
  std::lock_guard lk(core_->m);
  Core& c = *core_;
  c.dec = std::move(dec);
  c.open = true;
  c.stream = true;
  c.srcRate = 0;
  c.lengthFrames = -1;
  c.info = StreamInfo{};
  c.state = State::Stopped;
  c.needDataSent = false;
  c.ResetRun(0);
  return true;
}

// Takes m alone, so it does not wait for a decode in progress. Data pushed before Play is kept
// until the thread runs.
bool Player::PushStreamData(const void* data, std::size_t size) {
  std::lock_guard lk(core_->m);
  Core& c = *core_;
  if (!c.open || !c.stream || !data) return false;
  const auto* p = static_cast<const std::uint8_t*>(data);
  c.input.insert(c.input.end(), p, p + size);
  c.starving = false;
  c.needDataSent = false;
  c.work.notify_all();
  return true;
}

bool Player::SetCallback(PlayerCallback callback, unsigned messageMask, void* userData, std::shared_ptr<void> keep) {
  // Declared before the lock and so destroyed after it is released: the old object's destructor
  // may run any code, even calls to this player.
  std::shared_ptr<void> old;
  std::lock_guard lk(core_->m);
  core_->callback = callback;
  core_->callbackMask = callback ? messageMask : 0;
  core_->callbackUser = userData;
  old = std::exchange(core_->callbackKeep, callback ? std::move(keep) : nullptr);
  return true;
}

// The output is started before any lock of the player is taken: starting it may join the keeper
// thread, which may itself be waiting for m in Fail.
bool Player::Play() {
  // An output that cannot play at all refuses the play instead of counting time in silence.
  if (Output::Get().EnsureStarted() == SinkKind::None) return false;
  std::lock_guard dl(core_->decM);
  std::lock_guard lk(core_->m);
  Core& c = *core_;
  if (!c.open) return false;
  if (c.state == State::Playing) return true;
  c.failed = false;
  // After the end a file is rewound, while a stream just starts a new run with whatever is pushed.
  // A paused or lost player skips this and goes on with its ring.
  if (c.state == State::Stopped && c.atEnd) {
    if (!c.stream && !c.dec->SeekFrame(0)) return false;
    c.ResetRun(0);
  }
  c.state = State::Playing;
  // One thread serves the player from its first Play until Release, across any number of opens.
  if (!c.threadStarted) {
    c.threadStarted = true;
    c.thread = std::thread(&Core::Run, core_);
  }
  c.work.notify_all();
  return true;
}

bool Player::Stop() {
  std::lock_guard dl(core_->decM);
  std::lock_guard lk(core_->m);
  Core& c = *core_;
  if (!c.open) return false;
  c.state = State::Stopped;
  // A stream cannot go back: its decoder stays where it is and just the decoded frames are
  // dropped.
  if (!c.stream) c.dec->SeekFrame(0);
  c.ResetRun(0);
  c.data.notify_all();
  return true;
}

// The ring is kept, so Resume continues with the very next frame.
bool Player::Pause() {
  std::lock_guard lk(core_->m);
  Core& c = *core_;
  if (!c.open || c.state == State::Stopped) return false;
  c.state = State::Paused;
  c.data.notify_all();
  return true;
}

bool Player::Resume() {
  // The output may have closed while the player was paused: it opens again for the resume.
  if (Output::Get().EnsureStarted() == SinkKind::None) return false;
  std::lock_guard lk(core_->m);
  Core& c = *core_;
  if (!c.open || c.state == State::Stopped) return false;
  c.state = State::Playing;
  c.work.notify_all();
  return true;
}

// Whole seconds from time.sec are the one field used: 90 at 22050 Hz is frame 1984500, cut to the
// length if known. The state is kept: a playing player goes on from there, a stopped one starts
// there at the next Play.
bool Player::Seek(int timeFormat, const StreamTime& time, int method) {
  if (timeFormat != kTimeFormatSeconds || method != kSeekFromBeginning) return false;
  std::lock_guard dl(core_->decM);
  std::lock_guard lk(core_->m);
  Core& c = *core_;
  if (!c.open || c.stream || c.srcRate == 0) return false;
  std::uint64_t target = static_cast<std::uint64_t>(time.sec) * c.srcRate;
  if (c.lengthFrames >= 0) target = std::min<std::uint64_t>(target, static_cast<std::uint64_t>(c.lengthFrames));
  // The run is reset only after the decoder has moved, so a refused seek leaves the playback as it
  // was.
  if (!c.dec->SeekFrame(target)) return false;
  c.ResetRun(target);
  c.work.notify_all();
  return true;
}

bool Player::GetPlayerVolume(int* left, int* right) const {
  std::lock_guard lk(core_->m);
  if (left) *left = core_->volLeft;
  if (right) *right = core_->volRight;
  return true;
}

// Percentages, applied in Render as frames leave the ring, so a change is heard in sound already
// decoded too.
bool Player::SetPlayerVolume(int left, int right) {
  std::lock_guard lk(core_->m);
  core_->volLeft = std::clamp(left, 0, 100);
  core_->volRight = std::clamp(right, 0, 100);
  return true;
}

bool Player::GetPosition(StreamTime* position) const {
  std::lock_guard lk(core_->m);
  if (!position) return false;
  if (!core_->open) {
    *position = StreamTime{};
    return false;
  }
  *position = MakeStreamTime(core_->PositionFrames(), core_->srcRate);
  return true;
}

// failed stays set until the next Play or a new run; a closed player reports all three as false.
bool Player::GetStatus(PlayerStatus* status) const {
  std::lock_guard lk(core_->m);
  if (!status) return false;
  status->playing = core_->open && core_->state == State::Playing;
  status->paused = core_->open && core_->state == State::Paused;
  status->failed = core_->open && core_->failed;
  return true;
}

// Waits for a decode in progress through decM. The callback, the volume and the thread survive for
// the next open.
bool Player::Close() {
  // Destroyed after both locks are released, so tearing down the decoder holds up neither the mix
  // nor the thread.
  std::unique_ptr<Decoder> old;
  {
    std::lock_guard dl(core_->decM);
    std::lock_guard lk(core_->m);
    Core& c = *core_;
    c.state = State::Stopped;
    c.open = false;
    c.stream = false;
    c.input.clear();
    c.ResetRun(0);
    c.srcRate = 0;
    c.lengthFrames = -1;
    c.info = StreamInfo{};
    old = std::move(c.dec);
    c.data.notify_all();
  }
  return true;
}

// Ends the player's life: the pointer must not be used afterwards, except by a callback still
// under way.
void Player::Release() {
  Close();
  std::shared_ptr<Core> core = core_;
  Output::Get().Unregister(core.get());
  std::thread t;
  bool orphaned = false;
  std::shared_ptr<void> keep;  // dropped outside the lock
  {
    std::unique_lock lk(core->m);
    core->quit = true;
    core->callback = nullptr;
    keep = std::move(core->callbackKeep);  // a call under way holds its own share
    core->work.notify_all();
    if (core->thread.joinable()) {
      const bool inOwnThread = core->thread.get_id() == std::this_thread::get_id();
      // In its own thread the wait would just run out, as threadDone is set after the callback
      // returns.
      if (!inOwnThread) core->data.wait_for(lk, kThreadStopWait, [&] { return core->threadDone; });
      // Moved out so that the core is not later destroyed with a joinable thread in it, which
      // would terminate the program.
      t = std::move(core->thread);
      if (!core->threadDone || inOwnThread) {
        // Still busy (or this is the thread itself, in its callback): it holds its own share of
        // the core, and its callback may still use this player, so the thread ends by itself and
        // destroys the player then.
        t.detach();
        // Set under m together with the look at threadDone, so exactly one side deletes the
        // player.
        core->orphan = this;
        orphaned = true;
        if (!inOwnThread) Output::Get().Log(L"Audio: a player's thread did not end in time; left to finish");
      }
    }
  }
  if (t.joinable()) t.join();
  if (!orphaned) delete this;
}

// The result is zeroed first and stays so on failure. A file that opens but whose length is
// unknown gives true with a zero time.
bool ProbeLength(std::wstring_view path, StreamTime* length) {
  if (!length) return false;
  *length = StreamTime{};
  if (path.empty()) return false;
  std::unique_ptr<Decoder> dec = OpenFileDecoder(kfs::Resolve(path), kFormatAutodetect);
  if (!dec) return false;
  *length = MakeStreamTime(static_cast<std::uint64_t>(std::max<std::int64_t>(dec->frames(), 0)),
                           static_cast<std::uint32_t>(dec->rate()));
  return true;
}

}  // namespace kaudio
