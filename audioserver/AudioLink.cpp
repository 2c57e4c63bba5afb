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
  const long long burst = burst_.exchange(0);
  if (burst == 0) return;
  ksys::LogLine(ksys::LogLevel::Warning,
                "Orvex " + link_ + ": " + std::to_string(burst) + " " + items_ + " dropped: " + what_ + " was full");
}

}  // namespace orvex

using namespace orvex;

// What the player's callback works with. The player holds a share of it for as long as its thread
// may call back, so a callback still running after the player was released keeps its buffer.
struct AudioFeed {
  std::unique_ptr<BYTE[]> buffer;     // the callback's playback buffer
  std::atomic<bool> needData{false};  // the callback found no chunk queued
};

// The player of the server side with what its callback and the play thread share. It outlives
// the clients; its last owner (CAudioCapture, or a play thread left running) releases the player.
struct AudioPlayback {
  kaudio::Player* player = nullptr;
  std::shared_ptr<AudioFeed> feed = std::make_shared<AudioFeed>();
  std::atomic<bool> streamOpen{false}; // stays set for the life of the object
  ~AudioPlayback() {
    if (player) {
      player->Stop();
      player->Release();
    }
  }
};

namespace {

// One microphone client: its connection and its streaming flag, shared by its receive and play
// threads and, through pOwner, named by the AudioLink slot while it holds it.
struct AudioClient {
  SocketPtr sock;
  std::atomic<bool> streaming{true};
};

// One start of the AudioLink server: what its accept thread and its client threads share. Each
// thread holds its run, so one left running after a stop keeps all it uses, and the next start
// counts its own client, never one of a run before it.
struct AudioRun {
  std::shared_ptr<CClientTable> table;
  HWND hView = nullptr;
  std::shared_ptr<AudioPlayback> playback;
  std::shared_ptr<knet::TcpListener> listener;
  std::atomic<bool> acceptRun{false};
  std::atomic<int> clients{0};  // a client holding the slot: counted with the slot, under its lock
  std::mutex mu;                // the client and threads below; never held across a join
  std::shared_ptr<AudioClient> client;
  ksys::Thread receive, play;

  void PostAudio(WPARAM w, LPARAM l) const { ::PostMessage(hView, WM_SRV_STATUS_AUDIO, w, l); }
};

// What outlives every run: the queue the player takes its chunks from, and its wake-up.
struct AudioServer {
  std::mutex mu;  // start and stop
  std::shared_ptr<AudioRun> run;  // while the server runs
  ksys::Thread accept;
  Wake audio;                     // the audio event
  CQue queue;                     // received chunks waiting for the player
  DropCount drops{"the audio queue"};
};
AudioServer& TheAudioServer() {
  static AudioServer* s = new AudioServer;
  return *s;
}

// The slot is still this client's and active.
bool SlotActive(CClientTable& table, const AudioClient& client) {
  CSingleLock lock(&table.csAudioLock, TRUE);
  return table.audio.pOwner == &client && table.audio.bActive != 0;
}

// Gives the slot back when it is still this client's, in the same locked step as the count.
void ReleaseSlot(AudioRun& run, const AudioClient& client) {
  CSingleLock lock(&run.table->csAudioLock, TRUE);
  _client_slot& slot = run.table->audio;
  if (slot.pOwner != &client) return;
  slot.bUsed = 0;
  slot.bActive = 0;
  slot.strUserId.clear();
  slot.pOwner = nullptr;
  --run.clients;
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

void ReceiveThread(const std::shared_ptr<AudioRun>& run, const std::shared_ptr<AudioClient>& client) {
  AudioServer& srv = TheAudioServer();
  std::unique_ptr<BYTE[]> buf(new (std::nothrow) BYTE[kAudioChunkMax]);
  knet::TcpSocket& sock = *client->sock;
  if (!buf) {
    run->PostAudio(3, 2);
  } else if (!EstablishConnection(sock, kClientCount, true, *run->table)) {
    run->PostAudio(3, 3);
  } else {
    run->PostAudio(1, 0);
    srv.queue.Clear();
    while (client->streaming && SlotActive(*run->table, *client)) {
      BYTE count[4];
      if (sock.RecvExact(count, 4, g_AudioLinkTimes.readMs) != 4) {
        run->PostAudio(3, 4);
        break;
      }
      const std::uint32_t n = static_cast<std::uint32_t>(count[0]) << 24 | static_cast<std::uint32_t>(count[1]) << 16 |
                              static_cast<std::uint32_t>(count[2]) << 8 | count[3];
      if (n > static_cast<std::uint32_t>(kAudioChunkMax)) {
        Log("a chunk of " + std::to_string(n) + " bytes ends the connection");
        run->PostAudio(3, 4);
        break;
      }
      if (n > 0 && sock.RecvExact(buf.get(), n, g_AudioLinkTimes.readMs) != static_cast<int>(n)) {
        run->PostAudio(3, 4);
        break;
      }
      if (n == 0 || g_bRemoteAudioMute || !client->streaming) continue;  // muted: dropped before the player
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
  ReleaseSlot(*run, *client);
  sock.Close();
  run->PostAudio(2, 0);
  client->streaming = false;
}

void PlayThread(const std::shared_ptr<AudioRun>& run, const std::shared_ptr<AudioClient>& client) {
  AudioServer& srv = TheAudioServer();
  AudioPlayback* pb = run->playback.get();
  std::unique_ptr<BYTE[]> stream(new (std::nothrow) BYTE[kAudioStreamBuffer]);
  int left = 100, right = 100;
  if (!stream) {
    run->PostAudio(3, 1);
  } else {
    if (pb->player) {
      pb->player->GetPlayerVolume(&left, &right);
      pb->player->SetPlayerVolume(0, 0);
    }
    run->PostAudio(1, 0);
    int rounds = 0;
    bool told = false;
    while (client->streaming) {
      srv.audio.Wait(g_AudioLinkTimes.roundMs);
      if (!SlotActive(*run->table, *client)) break;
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
      if (pb->streamOpen && pb->feed->needData && srv.queue.GetCount() >= kAudioOpenAt) {
        pb->feed->needData = false;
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
  run->PostAudio(2, 0);
  client->streaming = false;
}

// Ends the threads of a client that has gone (or is going), each within a second, joined outside
// every lock: false when one was left running (it keeps its run and its client).
bool JoinClientThreads(AudioRun& run) {
  ksys::Thread receive, play;
  {
    std::lock_guard lk(run.mu);
    receive = std::move(run.receive);
    play = std::move(run.play);
  }
  bool ended = true;
  for (ksys::Thread* t : {&receive, &play})
    if (t->Joinable() && !ksys::StopThread(*t, nullptr, nullptr, 1000)) ended = false;
  return ended;
}

void AcceptThread(const std::shared_ptr<AudioRun>& run) {
  CClientTable& table = *run->table;
  while (run->acceptRun) {
    auto sock = std::make_shared<knet::TcpSocket>();
    const int r = run->listener->Accept(*sock, 2000);
    if (r == knet::kTimedOut) continue;
    if (r != 0 || !run->acceptRun) break;
    if (run->clients > 0) {
      const std::vector<BYTE> busy = MakeBusyFrame();
      sock->Send(busy.data(), busy.size(), 1000);
      sock->Close();
      continue;
    }
    // The threads of the client before have ended or are ending.
    JoinClientThreads(*run);
    auto client = std::make_shared<AudioClient>();
    client->sock = sock;
    {
      CSingleLock lock(&table.csAudioLock, TRUE);
      _client_slot& slot = table.audio;
      if (slot.bUsed) {
        sock->Close();
        continue;
      }
      slot.bUsed = 1;
      slot.bActive = 1;
      slot.strUserId.clear();
      slot.strAddress = sock->PeerEndpoint().address;
      slot.pOwner = client.get();
      ++run->clients;
    }
    bool received = false, played = false;
    {
      // A stop takes the client under this lock: the threads start before it or not at all.
      std::lock_guard lk(run->mu);
      received = run->acceptRun && run->receive.Start([run, client] { ReceiveThread(run, client); }, "AudioLink receive");
      played = received && run->play.Start([run, client] { PlayThread(run, client); }, "AudioLink play");
      if (received) run->client = client;
    }
    if (!played) {
      client->streaming = false;
      g_bRemoteAudioMute = 0;
      if (!received) ReleaseSlot(*run, *client);  // else the receive thread gives it back at its end
      sock->Close();
    }
  }
  // A loop that ended by itself (the listening socket failed) asks the view for a new server; a
  // stop does not, or every restart would ask for the next.
  if (run->acceptRun) ::PostMessage(run->hView, WM_SRV_THREAD_ENDED, WORKER_AUDIOLINK, 0);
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
  auto* feed = static_cast<AudioFeed*>(user);
  if (TheAudioServer().queue.GetCount() == 0) {
    feed->needData = true;
    return 0;
  }
  const int n = TakeChunks(kAudioFeedMax, feed->buffer.get(), kAudioStreamBuffer);
  if (n > 0 && player) player->PushStreamData(feed->buffer.get(), static_cast<std::size_t>(n));
  return 0;
}

int Start_AudioInputServer(int port, const std::shared_ptr<AudioPlayback>& playback) {
  AudioServer& srv = TheAudioServer();
  std::lock_guard lk(srv.mu);
  if (srv.run) return 0;
  if (!g_pServerView) return 1;
  auto run = std::make_shared<AudioRun>();
  run->table = g_pServerView->m_pClients;
  run->hView = g_pServerView->m_hWnd;
  run->playback = playback;
  g_bRemoteAudioMute = 0;
  srv.queue.Clear();
  const int started =
      StartListening(port, run->listener, run->acceptRun, srv.accept, [run] { AcceptThread(run); }, "AudioLink accept");
  if (started == 0) srv.run = run;
  return started;
}

int Stop_AudioInputServer() {
  AudioServer& srv = TheAudioServer();
  std::lock_guard lk(srv.mu);
  if (!srv.run) return 1;
  const std::shared_ptr<AudioRun> run = std::move(srv.run);
  run->acceptRun = false;
  run->listener->Close();
  const bool acceptEnded = !srv.accept.Joinable() || ksys::StopThread(srv.accept, nullptr, nullptr, 1000);
  g_bRemoteAudioMute = 0;
  {
    std::lock_guard runLock(run->mu);
    if (run->client) {
      run->client->streaming = false;
      run->client->sock->Close();  // its read fails at once
    }
  }
  TheLoginHashTurns().WakeAll();  // a log-in waiting for its password check's turn ends now
  srv.audio.Set();
  const bool ended = JoinClientThreads(*run) && acceptEnded;
  srv.queue.Clear();
  return ended ? 0 : 2;
}

// ---- the client's sender ----------------------------------------------------------------------

// What the sender works with; shared with it, so that a sender left running has it all.
struct AudioSender {
  std::atomic<bool> run{false};
  std::atomic<bool> loggedIn{false};
  std::shared_ptr<knet::TcpSocket> sock = std::make_shared<knet::TcpSocket>();
  std::string address, id, password;  // the log-in, the RemoteLink session's
  int port = 0;
  std::shared_ptr<CDShowInterface> graph;  // handed over by the capture window after the log-in
  std::shared_ptr<CQue> que;  // queue 3 of the view
  HANDLE event = nullptr;  // its event
  HWND hView = nullptr;
  HWND hCapture = nullptr;
};

namespace {

// The sender's thread: the log-in (up to seconds when the server is slow or silent, so never on
// the window's thread, which the local link's commands wait for), the capture chain from the
// window, then the chunks.
void SenderThread(std::shared_ptr<AudioSender> s) {
  auto post = [&](WPARAM code) { ::PostMessage(s->hView, WM_SRV_STATUS_SESSION, code, 1); };
  auto end = [&] {
    s->sock->Close();
    s->run = false;
    ::PostMessage(s->hCapture, WM_SRV_WORKER_ENDED, 2, 0);
  };
  const int result = s->run ? ConnectSocket(*s->sock, s->address, s->port, s->id, s->password) : LOGIN_NO_CONNECTION;
  if (result != LOGIN_OK) {
    post(static_cast<WPARAM>(result));
    return end();
  }
  s->loggedIn = true;
  post(1);
  // No microphone: the connection goes at once rather than after the server's wait.
  if (!s->run || !::SendMessage(s->hCapture, WM_SRV_SENDER_LOGGED_IN, 0, reinterpret_cast<LPARAM>(s.get())))
    return end();
  std::unique_ptr<BYTE[]> buf(new (std::nothrow) BYTE[kAudioChunkMax]);
  if (!buf) {
    post(5);
  } else {
    s->que->Clear();  // pieces from before the start are old
    if (s->graph) s->graph->Run(s.get());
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
  if (s->graph) s->graph->Stop(s.get());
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

bool CDShowInterface::Run(const void* sender) {
  std::lock_guard lk(m_RunLock);
  m_pRunBy = sender;
  return m_Microphone.Start();
}

void CDShowInterface::Stop(const void* sender) {
  std::lock_guard lk(m_RunLock);
  if (m_pRunBy != sender) return;
  m_pRunBy = nullptr;
  m_Microphone.Stop();
}

// ---- CAudioCapture --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAudioCapture, CWnd)
  ON_MESSAGE(WM_SRV_WORKER_ENDED, &CAudioCapture::OnWorkerEnded)
  ON_MESSAGE(WM_SRV_SENDER_LOGGED_IN, &CAudioCapture::OnSenderLoggedIn)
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
      pb->feed->buffer.reset(new (std::nothrow) BYTE[kAudioStreamBuffer]);
      pb->player = kaudio::CreatePlayer();
      if (pb->player && pb->feed->buffer)
        pb->player->SetCallback(&myCallbackFunc, kaudio::kMsgStreamNeedMoreData, pb->feed.get(), pb->feed);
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
  if (m_thSender.Joinable()) ksys::StopThread(m_thSender, nullptr, nullptr, 4000);
  // The log-in runs on the sender's thread; this returns at once.
  auto s = std::make_shared<AudioSender>();
  s->address = address;
  s->port = base + 3;
  s->id = id;
  s->password = password;
  s->que = m_pView->m_pQue[2];
  s->event = m_pView->m_hEvent[2];
  s->hView = view;
  s->hCapture = m_hWnd;
  s->run = true;
  m_pSender = s;
  if (!s->que || !m_thSender.Start([s] { SenderThread(s); }, "AudioLink sender")) {
    s->run = false;
    return FALSE;
  }
  return TRUE;
}

LRESULT CAudioCapture::OnSenderLoggedIn(WPARAM, LPARAM lParam) {
  // The sender has logged in and waits for its capture chain, which is built (once) here.
  auto* s = reinterpret_cast<AudioSender*>(lParam);
  if (!s || !m_pView || !m_pView->StartCaptureGraph()) return 0;
  s->graph = m_pView->m_pCaptureGraph;
  return 1;
}

bool CAudioCapture::StopSender() {
  std::shared_ptr<AudioSender> s = m_pSender;
  if (s) {
    s->run = false;
    // A log-in under way fails at once rather than hold the stop for its time-outs, also when its
    // socket is made only after this (a host name still being looked up).
    if (!s->loggedIn) s->sock->Cancel();
    if (s->event) ::SetEvent(s->event);
  }
  bool ended = true;
  if (m_thSender.Joinable() && !m_thSender.JoinFor(4000)) {
    if (s && s->sock) s->sock->Cancel();  // a send under way fails at once
    ended = ksys::StopThread(m_thSender, nullptr, nullptr, 1000);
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
  if (m_thSender.Joinable()) ksys::StopThread(m_thSender, nullptr, nullptr, 4000);
  m_pSender.reset();
  return 0;
}

void CAudioCapture::OnDestroy() {
  Stop();
  CWnd::OnDestroy();
}
