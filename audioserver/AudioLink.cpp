// AudioLink: the server's accept, receive and play threads with the player's callback, the
// client's sender, the capture chain, and CAudioCapture, which owns both ends.
#include "audioserver/AudioLink.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "audioserver/AudioControler.h"
#include "audioserver/ClientSlots.h"
#include "audioserver/LinkPackets.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "audioserver/RemoteLink.h"
#include "audioserver/ServerQue.h"
#include "platform/net/socket.h"
#include "platform/sys/diag.h"

namespace orvex {

AudioLinkTimes g_AudioLinkTimes;

namespace {

using SocketPtr = std::shared_ptr<knet::TcpSocket>;

void Log(const std::string& line) { ksys::LogLine(ksys::LogLevel::Warning, "Orvex AudioLink: " + line); }

}  // namespace

void DropCount::Dropped() {
  ++total_;
  ++burst_;
}

void DropCount::Passed() {
  if (burst_ == 0) return;
  Log(std::to_string(burst_) + " chunks dropped: " + what_ + " was full");
  burst_ = 0;
}

}  // namespace orvex

using namespace orvex;

// The player of the server side with what its callback and the play thread share. It outlives
// the clients; its last owner (CAudioCapture, or a play thread left running) releases the player.
struct AudioPlayback {
  kaudio::Player* player = nullptr;
  std::unique_ptr<BYTE[]> buffer;      // the callback's playback buffer
  std::atomic<bool> needData{false};   // the callback found no chunk queued
  std::atomic<bool> streamOpen{false}; // stays set for the life of the object
  ~AudioPlayback() {
    if (player) {
      player->Stop();
      player->Release();
    }
  }
};

namespace {

// Shared state of the server side, one set for the program (outlives any thread).
struct AudioServer {
  std::mutex mu;  // start and stop
  bool running = false;
  std::shared_ptr<knet::TcpListener> listener;
  ksys::Thread accept, receive, play;
  std::atomic<bool> acceptRun{false}, streaming{false};
  std::atomic<int> clients{0};
  Wake audio;                     // the audio event
  CQue queue;                     // received chunks waiting for the player
  DropCount drops{"the audio queue"};
  SocketPtr sock;                 // the client's connection, under the slot's lock
  COrvexView* view = nullptr;     // the slot's owner
  HWND hView = nullptr;
  std::shared_ptr<AudioPlayback> playback;
};
AudioServer& TheAudioServer() {
  static AudioServer* s = new AudioServer;
  return *s;
}

void PostAudio(WPARAM w, LPARAM l) { ::PostMessage(TheAudioServer().hView, WM_SRV_STATUS_AUDIO, w, l); }

bool SlotActive() {
  AudioServer& srv = TheAudioServer();
  CSingleLock lock(&srv.view->m_Clients.csAudioLock, TRUE);
  return srv.view->m_Clients.audio.bActive != 0;
}

// Takes up to n chunks from the audio queue, one after the other into buffer: their bytes.
int TakeChunks(int n, BYTE* buffer, int capacity) {
  CQue& q = TheAudioServer().queue;
  int total = 0;
  for (int i = 0; i < n; ++i) {
    int length = 0;
    BYTE tag = 0;
    const int r = q.Pop(buffer, capacity, total, length, tag);
    if (r == CQue::kRefused) break;
    if (r == CQue::kOk) total += length;
  }
  return total;
}

void ReceiveThread() {
  AudioServer& srv = TheAudioServer();
  std::unique_ptr<BYTE[]> buf(new (std::nothrow) BYTE[kAudioChunkMax]);
  SocketPtr sock;
  {
    CSingleLock lock(&srv.view->m_Clients.csAudioLock, TRUE);
    sock = srv.sock;
  }
  if (!buf || !sock) {
    PostAudio(3, 2);
  } else if (!EstablishConnection(*sock, kClientCount, true)) {
    PostAudio(3, 3);
  } else {
    PostAudio(1, 0);
    srv.queue.Clear();
    while (srv.streaming && SlotActive()) {
      BYTE count[4];
      if (sock->RecvExact(count, 4, g_AudioLinkTimes.readMs) != 4) {
        PostAudio(3, 4);
        break;
      }
      const std::uint32_t n = static_cast<std::uint32_t>(count[0]) << 24 | static_cast<std::uint32_t>(count[1]) << 16 |
                              static_cast<std::uint32_t>(count[2]) << 8 | count[3];
      if (n > static_cast<std::uint32_t>(kAudioChunkMax)) {
        Log("a chunk of " + std::to_string(n) + " bytes ends the connection");
        PostAudio(3, 4);
        break;
      }
      if (n > 0 && sock->RecvExact(buf.get(), n, g_AudioLinkTimes.readMs) != static_cast<int>(n)) {
        PostAudio(3, 4);
        break;
      }
      if (n == 0 || g_bRemoteAudioMute) continue;  // muted: dropped before the player
      if (srv.queue.Push(buf.get(), static_cast<int>(n), TAG_DATAGRAM) == CQue::kOk)
        srv.drops.Passed();
      else
        srv.drops.Dropped();
      srv.audio.Set();
    }
  }
  srv.drops.Passed();
  srv.audio.Set();
  buf.reset();
  {
    CSingleLock lock(&srv.view->m_Clients.csAudioLock, TRUE);
    _client_slot& slot = srv.view->m_Clients.audio;
    --srv.clients;
    slot.bUsed = 0;
    slot.bActive = 0;
    slot.strUserId.clear();
    if (srv.sock) srv.sock->Close();
    srv.sock.reset();
  }
  PostAudio(2, 0);
  srv.streaming = false;
}

void PlayThread(std::shared_ptr<AudioPlayback> pb) {
  AudioServer& srv = TheAudioServer();
  std::unique_ptr<BYTE[]> stream(new (std::nothrow) BYTE[kAudioStreamBuffer]);
  int left = 100, right = 100;
  if (!stream) {
    PostAudio(3, 1);
  } else {
    if (pb->player) {
      pb->player->GetPlayerVolume(&left, &right);
      pb->player->SetPlayerVolume(0, 0);
    }
    PostAudio(1, 0);
    int rounds = 0;
    bool told = false;
    while (srv.streaming) {
      srv.audio.Wait(g_AudioLinkTimes.roundMs);
      if (!SlotActive()) break;
      ++rounds;
      if (rounds == kAudioVolumeRounds + 1 && pb->player) pb->player->SetPlayerVolume(left, right);
      if (rounds > kAudioVolumeRounds + 1 && pb->streamOpen && !told && pb->player) {
        pb->player->Play();
        told = true;
      }
      if (!pb->streamOpen && srv.queue.GetCount() >= kAudioOpenAt && pb->player) {
        const int n = TakeChunks(kAudioOpenWith, stream.get(), kAudioStreamBuffer);
        if (pb->player->OpenMemoryStream(stream.get(), static_cast<std::size_t>(n), kaudio::kFormatMp3)) {
          pb->streamOpen = true;
          pb->player->Play();
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      if (pb->streamOpen && pb->needData && srv.queue.GetCount() >= kAudioOpenAt) {
        pb->needData = false;
        const int n = TakeChunks(1, stream.get(), kAudioStreamBuffer);
        if (n > 0) pb->player->PushStreamData(stream.get(), static_cast<std::size_t>(n));
      }
    }
  }
  if (pb->player) {
    pb->player->Stop();
    pb->player->SetPlayerVolume(left, right);
  }
  stream.reset();
  PostAudio(2, 0);
  srv.streaming = false;
}

// Ends the threads of a client that has gone (or is going), each within a second: false when one
// was left running.
bool JoinClientThreads(AudioServer& srv) {
  bool ended = true;
  for (ksys::Thread* t : {&srv.receive, &srv.play})
    if (t->Joinable() && !t->JoinFor(1000)) {
      t->Detach();
      ended = false;
    }
  return ended;
}

void AcceptThread() {
  AudioServer& srv = TheAudioServer();
  std::shared_ptr<knet::TcpListener> listener = srv.listener;
  while (srv.acceptRun) {
    auto sock = std::make_shared<knet::TcpSocket>();
    const int r = listener->Accept(*sock, 2000);
    if (r == knet::kTimedOut) continue;
    if (r != 0 || !srv.acceptRun) break;
    if (srv.clients > 0) {
      const std::vector<BYTE> busy = MakeBusyFrame();
      sock->Send(busy.data(), busy.size(), 1000);
      sock->Close();
      continue;
    }
    // The threads of the client before have ended or are ending (they take the slot's lock).
    JoinClientThreads(srv);
    CSingleLock lock(&srv.view->m_Clients.csAudioLock, TRUE);
    _client_slot& slot = srv.view->m_Clients.audio;
    if (slot.bUsed) {
      sock->Close();
      continue;
    }
    srv.sock = sock;
    srv.streaming = true;
    slot.bActive = 1;
    slot.strUserId.clear();
    const bool received = srv.receive.Start([] { ReceiveThread(); }, "AudioLink receive");
    const bool played = received && srv.play.Start([pb = srv.playback] { PlayThread(pb); }, "AudioLink play");
    if (!played) {
      slot.bActive = 0;
      srv.streaming = false;
      g_bRemoteAudioMute = 0;
      sock->Close();
      srv.sock.reset();
      if (received) ++srv.clients;  // the receive thread counts its end
      continue;
    }
    slot.bUsed = 1;
    slot.strAddress = sock->PeerEndpoint().address;
    ++srv.clients;
  }
  // A loop that ended by itself (the listening socket failed) asks the view for a new server; a
  // stop does not, or every restart would ask for the next.
  if (srv.acceptRun) ::PostMessage(srv.hView, WM_SRV_THREAD_ENDED, WORKER_AUDIOLINK, 0);
}

}  // namespace

namespace orvex {

void SetRemoteAudioMute(bool mute) {
  g_bRemoteAudioMute = mute ? 1 : 0;
  // The chunks already queued would still play for up to 100 chunks (seconds): they go too.
  if (mute) TheAudioServer().queue.Clear();
}

int AudioQueueCount() { return TheAudioServer().queue.GetCount(); }
long long AudioChunksDropped() { return TheAudioServer().drops.Total(); }

}  // namespace orvex

int myCallbackFunc(kaudio::Player* player, void* user, unsigned message, std::uintptr_t, std::uintptr_t) {
  if (message != kaudio::kMsgStreamNeedMoreData || !user) return 0;
  auto* pb = static_cast<AudioPlayback*>(user);
  if (TheAudioServer().queue.GetCount() == 0) {
    pb->needData = true;
    return 0;
  }
  const int n = TakeChunks(kAudioFeedMax, pb->buffer.get(), kAudioStreamBuffer);
  if (n > 0 && player) player->PushStreamData(pb->buffer.get(), static_cast<std::size_t>(n));
  return 0;
}

int Start_AudioInputServer(int port, const std::shared_ptr<AudioPlayback>& playback) {
  AudioServer& srv = TheAudioServer();
  std::lock_guard lk(srv.mu);
  if (srv.running) return 0;
  if (!g_pServerView) return 1;
  srv.view = g_pServerView;
  srv.hView = g_pServerView->m_hWnd;
  srv.playback = playback;
  g_bRemoteAudioMute = 0;
  srv.queue.Clear();
  srv.clients = 0;
  const int started = StartListening(port, srv.listener, srv.acceptRun, srv.accept, [] { AcceptThread(); }, "AudioLink accept");
  srv.running = started == 0;
  return started;
}

int Stop_AudioInputServer() {
  AudioServer& srv = TheAudioServer();
  std::lock_guard lk(srv.mu);
  if (!srv.running) return 1;
  srv.acceptRun = false;
  srv.listener->Close();
  const bool acceptEnded = srv.accept.JoinFor(1000);
  if (!acceptEnded) srv.accept.Detach();
  srv.streaming = false;
  g_bRemoteAudioMute = 0;
  srv.audio.Set();
  {
    CSingleLock lock(&srv.view->m_Clients.csAudioLock, TRUE);
    if (srv.sock) srv.sock->Close();  // its read fails at once
  }
  const bool ended = JoinClientThreads(srv) && acceptEnded;
  srv.clients = 0;
  srv.queue.Clear();
  srv.running = false;
  return ended ? 0 : 2;
}

// ---- the client's sender ----------------------------------------------------------------------

// What the sender works with; shared with it, so that a sender left running has it all.
struct AudioSender {
  std::atomic<bool> run{false};
  std::shared_ptr<knet::TcpSocket> sock;
  std::shared_ptr<CDShowInterface> graph;
  CQue* que = nullptr;     // queue 3 of the view
  HANDLE event = nullptr;  // its event
  HWND hView = nullptr;
  HWND hCapture = nullptr;
};

namespace {

void SenderThread(std::shared_ptr<AudioSender> s) {
  auto post = [&](WPARAM code) { ::PostMessage(s->hView, WM_SRV_STATUS_SESSION, code, 1); };
  std::unique_ptr<BYTE[]> buf(new (std::nothrow) BYTE[kAudioChunkMax]);
  if (!buf) {
    post(5);
  } else {
    s->que->Clear();  // pieces from before the start are old
    if (s->graph) s->graph->Run();
    post(5);
    while (s->run) {
      ::WaitForSingleObject(s->event, static_cast<DWORD>(g_AudioLinkTimes.roundMs));
      if (!s->sock->IsOpen()) continue;
      bool failed = false;
      for (int left = s->que->GetCount(); left > 0 && !failed; --left) {
        int length = 0;
        BYTE tag = 0;
        if (s->que->Pop(buf.get(), kAudioChunkMax, 4, length, tag) != CQue::kOk) continue;
        for (int i = 0; i < 4; ++i) buf[i] = static_cast<BYTE>(static_cast<std::uint32_t>(length) >> (8 * (3 - i)));
        const std::size_t n = 4 + static_cast<std::size_t>(length);
        failed = s->sock->Send(buf.get(), n, g_RemoteLinkTimes.idleMs) != static_cast<int>(n);
      }
      if (failed) {
        post(7);
        break;
      }
    }
  }
  s->sock->Close();
  if (s->graph) s->graph->Stop();
  s->run = false;
  post(4);
  ::PostMessage(s->hCapture, WM_SRV_WORKER_ENDED, 2, 0);
}

}  // namespace

// ---- the capture chain -----------------------------------------------------------------------

bool CDShowInterface::Init() { return kaudio::CaptureSystemAvailable(nullptr); }

bool CDShowInterface::EnumerateDevices() {
  std::vector<std::string> names;
  if (!kaudio::ListCaptureDevices(&names, kMaxDevices)) return false;
  m_nDevices = static_cast<int>(names.size());
  for (int i = 0; i < m_nDevices; ++i) m_strDevices[i] = names[static_cast<std::size_t>(i)];
  return true;
}

void CDShowInterface::SelectDevice(const std::string& name) { m_strSelected = name; }

bool CDShowInterface::BuildGraph(HWND sink) {
  std::string error;
  const bool built = m_Microphone.Open(m_strSelected, kAudioPieceMax, [sink](const std::uint8_t* d, std::size_t n) {
    // The sink: each piece to the main window, as WM_COPYDATA of data kind 10.
    COPYDATASTRUCT cds{};
    cds.dwData = 10;
    cds.cbData = static_cast<DWORD>(n);
    cds.lpData = const_cast<std::uint8_t*>(d);
    ::SendMessage(sink, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  }, &error);
  if (!built) Log("the microphone \"" + m_strSelected + "\" cannot be used: " + error);
  return built;
}

bool CDShowInterface::Run() { return m_Microphone.Start(); }
void CDShowInterface::Stop() { m_Microphone.Stop(); }

// ---- CAudioCapture --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAudioCapture, CWnd)
  ON_MESSAGE(WM_SRV_WORKER_ENDED, &CAudioCapture::OnWorkerEnded)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAudioCapture::CAudioCapture() = default;
CAudioCapture::~CAudioCapture() { StopSender(); }

bool CAudioCapture::SenderRunning() const { return m_pSender && m_pSender->run; }

BOOL CAudioCapture::Start(int mode, int port) {
  if (SenderRunning()) return FALSE;
  if (mode == 1) {
    if (!m_pPlayback) {
      auto pb = std::make_shared<AudioPlayback>();
      pb->buffer.reset(new (std::nothrow) BYTE[kAudioStreamBuffer]);
      pb->player = kaudio::CreatePlayer();
      if (pb->player && pb->buffer)
        pb->player->SetCallback(&myCallbackFunc, kaudio::kMsgStreamNeedMoreData, pb.get());
      else if (pb->player) {
        pb->player->Release();
        pb->player = nullptr;
      }
      m_pPlayback = pb;
    }
    return Start_AudioInputServer(port, m_pPlayback) == 0;
  }
  if (!m_pView) return FALSE;
  const HWND view = m_pView->m_hWnd;
  std::string id, password, address;
  int base = 0;
  if (!ClientSessionLogin(id, password, address, base)) {
    ::PostMessage(view, WM_SRV_STATUS_SESSION, 14, 1);
    return FALSE;
  }
  // A sender that has ended is released before the next.
  if (m_thSender.Joinable() && !m_thSender.JoinFor(4000)) m_thSender.Detach();
  auto sock = std::make_shared<knet::TcpSocket>();
  const int result = ConnectSocket(*sock, address, base + 3, id, password);
  if (result != LOGIN_OK) {
    sock->Close();
    ::PostMessage(view, WM_SRV_STATUS_SESSION, static_cast<WPARAM>(result), 1);
    return FALSE;
  }
  ::PostMessage(view, WM_SRV_STATUS_SESSION, 1, 1);
  if (!m_pView->StartCaptureGraph()) {
    // No microphone: the connection goes at once rather than after the server's wait.
    sock->Close();
    return FALSE;
  }
  auto s = std::make_shared<AudioSender>();
  s->sock = sock;
  s->graph = m_pView->m_pCaptureGraph;
  s->que = m_pView->m_pQue[2].get();
  s->event = m_pView->m_hEvent[2];
  s->hView = view;
  s->hCapture = m_hWnd;
  s->run = true;
  m_pSender = s;
  if (!s->que || !m_thSender.Start([s] { SenderThread(s); }, "AudioLink sender")) {
    s->run = false;
    sock->Close();
    return FALSE;
  }
  return TRUE;
}

bool CAudioCapture::StopSender() {
  std::shared_ptr<AudioSender> s = m_pSender;
  if (s) {
    s->run = false;
    if (s->event) ::SetEvent(s->event);
  }
  bool ended = true;
  if (m_thSender.Joinable() && !m_thSender.JoinFor(4000)) {
    if (s && s->sock) s->sock->Close();  // a send under way fails at once
    ended = m_thSender.JoinFor(1000);
    if (!ended) m_thSender.Detach();
  }
  m_pSender.reset();
  return ended;
}

bool CAudioCapture::Stop() {
  if (m_nMode == 1) return Stop_AudioInputServer() != 2;
  return StopSender();
}

LRESULT CAudioCapture::OnWorkerEnded(WPARAM wParam, LPARAM) {
  // (A sender started since the one that ended runs on.)
  if (wParam != 2 || SenderRunning()) return 0;
  if (m_thSender.Joinable() && !m_thSender.JoinFor(4000)) m_thSender.Detach();
  m_pSender.reset();
  return 0;
}

void CAudioCapture::OnDestroy() {
  Stop();
  CWnd::OnDestroy();
}
