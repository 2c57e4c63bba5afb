#pragma once
// The microphone stream: AudioLink, a TCP connection on port Port + 3 from a client-mode audio
// server (which captures its PC's microphone and sends the encoded audio) to the server-mode
// audio server (which plays it). CAudioCapture owns both ends; CDShowInterface is the capture
// chain of the client (the microphone and its MP3 encoder, whose pieces reach the main window as
// WM_COPYDATA of data kind 10).
//
// After the RemoteLink log-in exchange the client sends only chunks: a 4-byte big-endian byte
// count (at most 102,400), then the encoded audio of one piece.
//
// Safe forms kept here: the log-in is RemoteLink's; a chunk longer than 102,400 bytes or a
// client silent for 5 s ends the connection; the queues of 100 chunks refuse what does not fit
// and count the drops, logged once per burst; muting empties the audio queue so that the
// microphone is silent at once.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/capture.h"
#include "platform/base/types.h"
#include "platform/sys/thread.h"
#include "platform/ui/ui.h"

class COrvexView;
class CAudioControler;

namespace orvex {

constexpr int kAudioChunkMax = 102400;    // a longer chunk ends the connection
constexpr int kAudioPieceMax = 102396;    // a piece of encoded audio, so that it fits with its count
constexpr int kAudioStreamBuffer = 2048000;
constexpr int kAudioOpenAt = 12;          // chunks queued before the stream opens (and before a push)
constexpr int kAudioOpenWith = 7;         // chunks the stream opens with
constexpr int kAudioFeedMax = 11;         // chunks the player's request takes at most
constexpr int kAudioVolumeRounds = 31;    // rounds at volume 0 at the start of a client

// Time-outs of AudioLink (real time; tests shorten them).
struct AudioLinkTimes {
  int readMs = 5000;   // the server waits this long for each read of a chunk
  int roundMs = 100;   // the play thread's and the sender's wait
};
extern AudioLinkTimes g_AudioLinkTimes;

// Sets or clears the microphone mute; setting it also empties the audio queue.
void SetRemoteAudioMute(bool mute);

// Counts a queue's refused items and logs each burst of them once, when it ends: "Orvex <link>:
// <n> <items> dropped: <what> was full".
class DropCount {
 public:
  explicit DropCount(std::string what, std::string items = "chunks", std::string link = "AudioLink")
      : what_(std::move(what)), items_(std::move(items)), link_(std::move(link)) {}
  void Dropped();
  // An item went in (or the queue's user is ending): a burst that was going on is logged.
  void Passed();
  long long Total() const { return total_; }

 private:
  std::string what_, items_, link_;
  std::atomic<long long> total_{0};
  std::atomic<long long> burst_{0};  // a client's threads left running may count beside the next's
};

// Server side, for tests: the chunks waiting in the audio queue, and the chunks refused.
int AudioQueueCount();
long long AudioChunksDropped();

}  // namespace orvex

// The capture chain of the client: the chosen microphone and its encoder, handing each piece of
// encoded audio to a window as WM_COPYDATA of data kind 10.
class CDShowInterface {
 public:
  static constexpr int kMaxDevices = 10;

  // The sound system can capture; false when it cannot start.
  bool Init();
  // The capture devices' names, at most 10; false when they cannot be listed.
  bool EnumerateDevices();
  void SelectDevice(const std::string& name);
  // Opens the chosen device and the encoder, its pieces going to `sink`: false when either fails.
  bool BuildGraph(HWND sink);
  // Runs the capture for a sender. A stop by that sender halts it only while no later sender has
  // run it: a sender left running after its stop never halts the next one's microphone.
  bool Run(const void* sender);
  void Stop(const void* sender);

  std::string m_strDevices[kMaxDevices];
  int m_nDevices = 0;
  std::string m_strSelected;

 private:
  kaudio::Microphone m_Microphone;
  std::mutex m_RunLock;  // the sender below
  const void* m_pRunBy = nullptr;
};

struct AudioPlayback;
struct AudioSender;

// Both ends of AudioLink: in server mode the AudioLink server and the playback, in client mode
// the microphone's sender. A hidden 10 x 10 child window of the view.
class CAudioCapture : public CWnd {
 public:
  CAudioCapture();
  ~CAudioCapture() override;
  // Server mode (1): creates the player at the first call and starts the AudioLink server on
  // port. Client mode (0): starts the sender, which logs in at the RemoteLink session's server on
  // its base port + 3 (returning at once). Does nothing while the sender runs.
  BOOL Start(int mode, int port);
  // Server mode: stops the AudioLink server. Client mode: ends the sender (waiting up to 4 s).
  // False when a thread did not end in time.
  bool Stop();
  // The capture stop command: ends the sender (client side) only.
  bool StopMicrophone() { return StopSender(); }
  bool SenderRunning() const;

  BYTE m_nMode = 1;  // the audio server's operation mode
  COrvexView* m_pView = nullptr;
  CAudioControler* m_pControler = nullptr;

 protected:
  afx_msg LRESULT OnWorkerEnded(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSenderLoggedIn(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool StopSender();

  std::shared_ptr<AudioPlayback> m_pPlayback;  // the player and its flags, shared with the threads
  std::shared_ptr<AudioSender> m_pSender;      // the sender's run flag, connection and chain
  ksys::Thread m_thSender;
};

// The AudioLink server (server mode): 0 started or running; 1 no server object, 2 the port
// cannot be bound or listened on, 4 the accept thread cannot start. Stopping: 1 when not
// running, 2 when a thread was left running, else 0. Both clear the microphone mute.
int Start_AudioInputServer(int port, const std::shared_ptr<AudioPlayback>& playback);
int Stop_AudioInputServer();
// The player's callback: feeds the stream from the audio queue when it asks for more.
int myCallbackFunc(kaudio::Player* player, void* user, unsigned message, std::uintptr_t param1, std::uintptr_t param2);
