// The server's end of the local link, driven as the console drives it: datagrams to port 4100 of
// the local-link address, answers read on port 4101; the controller's line is a pty. The window
// side runs on the test thread with the manual clock (the parser's 30 ms tick, the watchdog's
// 2.5 s); the datagrams travel for real.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audioserver/LinkPackets.h"
#include "audioserver/MainFrm.h"
#include "audioserver/OrvexMsg.h"
#include "audioserver/OrvexView.h"
#include "audioserver/tests/datagram.h"
#include "common/wire/LinkFrame.h"
#include "platform/audio/output.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/serial/serial.h"
#include "platform/sys/clock.h"
#include "platform/sys/diag.h"
#include "platform/sys/process.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes D(BYTE kind, BYTE b1, Bytes payload = {}) { return orvextest::LinkDatagram(kind, b1, payload); }
Bytes Sized(BYTE kind, std::size_t size, BYTE b8 = 0) {
  Bytes d(size, 0);
  d[0] = kind;
  if (size > 8) d[8] = b8;
  return d;
}

const Bytes kLengthError = {0x24, 0, 0, 0, 0, 0, 0, 0x01, 0x01};
Bytes Status(BYTE cls, BYTE code, BYTE value) { return {0x36, 0, 0, 0, 0, 0, 0, 0x03, cls, code, value}; }
Bytes Answer(BYTE kind, BYTE value) { return {kind, 0, 0, 0, 0, 0, 0, 0x01, value}; }

SYSTEMTIME Start() {
  SYSTEMTIME t{};
  t.wYear = 2024;
  t.wMonth = 3;
  t.wDay = 4;
  t.wHour = 9;
  return t;
}

class LocalLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ksys::SetProgramFolder(dir_.str());
    ksys::SetLauncher(&launcher_);
    // Ports by number lead nowhere unless a test gives one a line.
    for (int n = 1; n <= 20; ++n) setenv(("KELDRA_COM" + std::to_string(n)).c_str(), (dir_.str() + "/no-port").c_str(), 1);
    ASSERT_TRUE(console_.Open() && console_.BindLocalLink(orvex::kGuiPort));
    ASSERT_TRUE(sender_.Open() && sender_.BindLocalLink(0));
  }

  // Starts the server as the program does: a new document makes the frame and the view.
  void StartServer(const std::string& cfg = {}) {
    if (!cfg.empty()) ktest::WriteFile(dir_ / "Orvex.cfg", ktest::Utf16Le(cfg));
    template_ = std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, RUNTIME_CLASS(COrvexDoc), RUNTIME_CLASS(CMainFrame),
                                                     RUNTIME_CLASS(COrvexView));
    ASSERT_NE(template_->OpenDocumentFile(nullptr, FALSE), nullptr);
    frame_ = ::FindWindow(nullptr, L"Orvex");
    ASSERT_NE(frame_, nullptr);
    view_ = g_pServerView;
    ASSERT_NE(view_, nullptr);
    // Without an output that can play the audio controller cannot be set up: its first step
    // reports it (after the network's status, when the machine has no adapter). In server mode
    // the RemoteLink accept thread reports that it listens.
    int audio = 0;
    const int audioWanted = audioReady_ ? 0 : 1;
    bool listening = !cfg.empty() && cfg.find("OperationMode: 0") != std::string::npos;
    for (int i = 0; i < 6 && (audio < audioWanted || !listening); ++i) {
      Bytes s = NextOf(0x36);
      if (s == Status(10, 1, 0)) ++audio;
      if (s == Status(1, 1, 0)) listening = true;
    }
    if (!audioReady_) {
      EXPECT_EQ(audio, 1);
    }
    EXPECT_TRUE(listening);
    // The receiver binds its port on its own thread: a query answered says it is there.
    Bytes query = Sized(0x24, 8);
    bool answered = false;
    for (int i = 0; i < 15 && !answered; ++i) {
      Send(query);
      answered = Next(30, 200).has_value();
    }
    ASSERT_TRUE(answered);
    // Answers to the earlier tries may still come: none is left for the test.
    while (Next(30, 700)) {
    }
  }

  // The sound output cannot play at all (not even into the recording sink).
  void WithoutOutput() {
    kaudio::SetOutputFault("no thread for the sink");
    kaudio::ReselectSink();
    audioReady_ = false;
  }

  void TearDown() override {
    kaudio::SetOutputFault("");
    kaudio::ReselectSink();
    if (::IsWindow(frame_)) {
      view_->m_bCloseAllowed = 1;
      ::DestroyWindow(frame_);
    }
    template_.reset();
    ksys::SetLauncher(nullptr);
    ksys::SetProgramFolder("");
    ksys::SetClock(nullptr);
  }

  void Send(const Bytes& d) { ASSERT_EQ(sender_.SendTo(d.data(), d.size(), knet::LoopbackAddress(), orvex::kServerPort), static_cast<int>(d.size())); }

  // The next datagram to the console, pumping the window side and moving the clock by tickMs each
  // round while waiting (at most 3 s of real time).
  std::optional<Bytes> Next(std::int64_t tickMs = 30, int realMs = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    Bytes buf(4096);
    while (std::chrono::steady_clock::now() < end) {
      driver_.Pump();
      int n = console_.RecvFrom(buf.data(), buf.size(), nullptr, 10);
      if (n >= 0) return Bytes(buf.begin(), buf.begin() + n);
      if (tickMs) driver_.Advance(tickMs);
    }
    return std::nullopt;
  }
  // The next datagram of a kind (others, such as the status of a missing network, are skipped).
  Bytes NextOf(BYTE kind) {
    for (;;) {
      auto d = Next();
      if (!d) return {};
      if (!d->empty() && (*d)[0] == kind) return *d;
    }
  }
  Bytes Ask(const Bytes& d) {
    Send(d);
    auto a = Next();
    return a ? *a : Bytes{};
  }
  // Nothing comes back for a while.
  bool Quiet(int realMs = 300) { return !Next(30, realMs).has_value(); }

  void GiveLine(int number, kserial::PtyPair& line) {
    ASSERT_TRUE(line.Open());
    setenv(("KELDRA_COM" + std::to_string(number)).c_str(), line.SlavePath().c_str(), 1);
  }

  ktest::TempDir dir_;
  ksys::ManualClock clock_{Start()};
  ktest::UiDriver driver_{&clock_};
  ksys::RecordingLauncher launcher_;
  knet::UdpSocket console_, sender_;
  std::unique_ptr<CSingleDocTemplate> template_;
  HWND frame_ = nullptr;
  COrvexView* view_ = nullptr;
  bool audioReady_ = true;
};

TEST_F(LocalLink, RequestsOfWrongSizeGetTheLengthErrorAnswer) {
  StartServer();
  for (const Bytes& d : {Sized(0x23, 8), Sized(0x23, 10, 3), Sized(0x24, 9), Sized(0x10, 8), Sized(0x10, 526),
                         Sized(0x16, 8), Sized(0x16, 101, 2), Sized(0x90, 11), Sized(0x90, 513), Sized(0xA0, 11),
                         Sized(0xA0, 201, 3)})
    EXPECT_EQ(Ask(d), kLengthError) << int(d[0]) << " of " << d.size();
  // Nothing was opened by the serial open requests of wrong size.
  EXPECT_EQ(Ask(Sized(0x24, 8)), Answer(0x24, 0));
  // Too short to carry anything: dropped without an answer, as are kinds without a handler.
  for (const Bytes& d : {Sized(0x30, 8), Sized(0x4E, 7), Sized(0x20, 7), Sized(0x11, 8), Sized(0x55, 12)}) Send(d);
  EXPECT_TRUE(Quiet());
}

TEST_F(LocalLink, AnswersOfTheServerRequests) {
  ktest::WriteFile(dir_ / "setupdumpm.exe", "old");
  WithoutOutput();
  StartServer();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "setupdumpm.exe"));

  EXPECT_EQ(Ask(Sized(0x24, 8)), Answer(0x24, 0));  // no port opened yet
  EXPECT_EQ(Ask(D(0x20, 0, klink::BuildControllerFrame(0x72, 1, Bytes{}))), Answer(0x20, 4));  // port closed
  EXPECT_EQ(Ask(D(0x16, 0, {2})), Answer(0x16, 3));  // watchdog on
  EXPECT_EQ(Ask(D(0x11, 1, {1})), (Bytes{0x11, 0x01, 0, 0, 0, 0, 0x00, 0x01, 0x01}));  // no clients
  // Disconnect by user ID ("op" in UTF-16LE): answered whether or not a session matched.
  EXPECT_EQ(Ask(D(0x11, 1, {2, 0x00, 0x04, 'o', 0, 'p', 0})), (Bytes{0x11, 0x01, 0, 0, 0, 0, 0x00, 0x01, 0x02}));
  // An ID whose length reaches past the datagram, or over 256 bytes: ignored.
  Send(D(0x11, 1, {2, 0x00, 0x08, 'o', 0}));
  Send(D(0x11, 1, [] { Bytes b = {2, 0x01, 0x02}; b.resize(3 + 258, 'x'); return b; }()));
  EXPECT_TRUE(Quiet());

  // Remote clients: none has a session.
  EXPECT_EQ(Ask(D(0x30, 3, {0x41, 0x01})), Status(14, 0x30, 3));
  EXPECT_EQ(Ask(D(0x30, 9, {0x41})), Status(14, 0x30, 9));
  EXPECT_EQ(Ask(D(0x31, 2, {0x41})), Status(14, 0x31, 2));
  EXPECT_EQ(Ask(D(0x31, 0, {0x41})), Status(14, 0x31, 0));
  Send(D(0x30, 0, {0x41}));                              // to every client: there is none
  Send(D(0x4E, 0, {0x00, 0x02, '1', 0}));                // a file to an address: no client has it
  Send(D(0x4E, 0, {0x00, 0x40, '1', 0}));                // address past the end
  EXPECT_TRUE(Quiet());

  // The server's own control message: the microphone mute, never relayed.
  g_bRemoteAudioMute = 0;
  Send(D(0x30, 1, {0xE0, 0x01, 0x01}));
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(g_bRemoteAudioMute.load(), 1);
  Send(D(0x30, 0, {0xE0, 0x01, 0x00}));
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(g_bRemoteAudioMute.load(), 0);

  // The console's user list reload.
  ktest::WriteFile(dir_ / "INI/Login_Cfg.QXF", ktest::Utf16Le("[User Count]\r\nTotal=1\r\n[User 1]\r\nid=New\r\n"));
  Send(D(0xA0, 1, {3, 0x45, 0, 0}));
  EXPECT_TRUE(Quiet());
  ASSERT_EQ(view_->m_Users.GetSize(), 1);
  EXPECT_STREQ(view_->m_Users[0].id, L"New");

  // Every audio command while the audio is not ready: the status instead, naming the command.
  EXPECT_EQ(Ask(Sized(0x90, 12)), (Bytes{0x36, 0, 0, 0, 0, 0, 0, 0x05, 10, 1, 0, 0, 0}));
  EXPECT_EQ(Ask(D(0x90, 0, {0, 18, 0x00, 0x04, 'a', 0, 'b', 0})), (Bytes{0x36, 0, 0, 0, 0, 0, 0, 0x05, 10, 1, 0, 0, 18}));
}

TEST_F(LocalLink, WorkersReportTheirStateThroughTheViewAsStatusDatagrams) {
  StartServer();
  HWND view = view_->m_hWnd;
  const struct {
    UINT message;
    BYTE cls;
  } statuses[] = {{WM_SRV_STATUS_LISTEN, 1}, {WM_SRV_STATUS_CLIENT, 2}, {WM_SRV_STATUS_SESSION, 3},
                  {WM_SRV_STATUS_CAPTURE, 4}, {WM_SRV_STATUS_AUDIO, 5}, {WM_SRV_STATUS_SERVER, 10}};
  for (const auto& st : statuses) {
    ::PostMessage(view, st.message, 0x102, 0x307);  // the low bytes travel
    EXPECT_EQ(Next(), Status(st.cls, 0x02, 0x07)) << st.message;
  }
  ::PostMessage(view, WM_SRV_REMOTE_MUTE, 1, 0x101);
  driver_.Pump();
  EXPECT_EQ(g_bRemoteAudioMute.load(), 1);
  ::PostMessage(view, WM_SRV_REMOTE_MUTE, 2, 0);  // other wParam: nothing
  driver_.Pump();
  EXPECT_EQ(g_bRemoteAudioMute.load(), 1);
  ::PostMessage(view, WM_SRV_REMOTE_MUTE, 1, 0x100);
  driver_.Pump();
  EXPECT_EQ(g_bRemoteAudioMute.load(), 0);

  // Microphone audio handed to the frame goes to the AudioLink queue; other data kinds do not.
  BYTE audio[40] = {1, 2, 3};
  COPYDATASTRUCT cd{10, sizeof audio, audio};
  ::SendMessage(frame_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd));
  cd.dwData = 11;
  ::SendMessage(frame_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd));
  EXPECT_EQ(view_->m_pQue[2]->GetCount(), 1);
  EXPECT_TRUE(Quiet());
}

TEST_F(LocalLink, OnlyDatagramsFromTheLocalLinkAddressAreTaken) {
  StartServer();
  std::string other = knet::LoopbackAddress() == "127.0.0.1" ? "127.0.0.2" : "127.0.0.1";
  knet::UdpSocket stranger;
  ASSERT_TRUE(stranger.Open() && stranger.Bind(other, 0));
  Bytes query = Sized(0x24, 8);
  stranger.SendTo(query.data(), query.size(), knet::LoopbackAddress(), orvex::kServerPort);
  EXPECT_TRUE(Quiet());
  EXPECT_EQ(Ask(query), Answer(0x24, 0));
}

TEST_F(LocalLink, TheControllersLineIsOpenedOnRequestAndFramesGoBothWays) {
  kserial::PtyPair line;
  GiveLine(3, line);
  StartServer();
  EXPECT_EQ(Ask(D(0x23, 0, {3})), Answer(0x23, 0));
  EXPECT_EQ(Ask(Sized(0x24, 8)), Answer(0x24, 3));

  // The frame from byte 8 reaches the line unchanged, whatever the length field says.
  Bytes frame = klink::BuildControllerFrame(0x19, 0x07, Bytes{1, 2, 3, 4});
  Bytes write = D(0x20, 0, frame);
  write[6] = 0xAB;
  write[7] = 0xCD;
  EXPECT_EQ(Ask(write), Answer(0x20, 0));
  EXPECT_EQ(line.ReadMaster(frame.size() + 1, 1000), frame);
  EXPECT_EQ(Ask(Sized(0x20, 8)), Answer(0x20, 0));  // nothing to write
  EXPECT_TRUE(line.ReadMaster(1, 100).empty());

  // A controller frame: acknowledged on the line, then to the console as FRAME_SERIAL_DATA.
  Bytes answer = klink::BuildControllerFrame(0x60, 0x22, Bytes{0x07});
  ASSERT_TRUE(line.WriteMaster(answer));
  Bytes data = NextOf(0x21);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), (Bytes{0x21, 0x00, 0, 0, 0, 0, 0x00, static_cast<BYTE>(answer.size() + 8)}));
  EXPECT_EQ(Bytes(data.begin() + 8, data.end()), answer);
  EXPECT_EQ(line.ReadMaster(11, 1000), (Bytes{0x5A, 0x91, 0x00, 0x77, 0x03, 0x00, 0x61, 0x22, 0x00, 0x8E, 0x95}));

  // A device register frame straight from the line: [1] = 0x63.
  Bytes dev = {0x5B, 0x00, 0x20, 0x01, 0x01, 0x00, 0x83, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x04};
  dev.push_back(klink::Checksum(dev.data() + 1, 13));
  dev.push_back(0x10);
  dev.push_back(0x20);
  dev.push_back(klink::Checksum(dev.data() + 15, 2));
  dev.push_back(0x5D);
  ASSERT_TRUE(line.WriteMaster(dev));
  data = NextOf(0x21);
  ASSERT_EQ(data.size(), dev.size() + 8);
  EXPECT_EQ(data[1], 0x63);
  EXPECT_EQ(data[7], dev.size() + 8);
  EXPECT_EQ(Bytes(data.begin() + 8, data.end()), dev);
  EXPECT_EQ(line.ReadMaster(11, 1000), orvex::MakeLinkAck(0x09));
}

TEST_F(LocalLink, ASerialWriteLongerThanTheConsolesBufferIsRefusedAndLogged) {
  auto warnings = std::make_shared<std::vector<std::string>>();
  auto warningsLock = std::make_shared<std::mutex>();
  struct SinkScope {
    ~SinkScope() { ksys::SetLogSink({}); }
  } sinkScope;
  ksys::SetLogSink([warnings, warningsLock](ksys::LogLevel level, const std::string& line) {
    std::lock_guard lk(*warningsLock);
    if (level == ksys::LogLevel::Warning) warnings->push_back(line);
  });
  kserial::PtyPair line;
  GiveLine(3, line);
  StartServer();
  EXPECT_EQ(Ask(D(0x23, 0, {3})), Answer(0x23, 0));

  // 2048 bytes, the most the console sends, reach the line.
  Bytes longest = D(0x20, 0, Bytes(2040, 0x33));
  EXPECT_EQ(Ask(longest), Answer(0x20, 0));
  EXPECT_EQ(line.ReadMaster(2041, 2000).size(), 2040u);
  // Anything longer is answered "not written", written nowhere and logged with its size.
  for (std::size_t size : {2049u, 60000u}) {
    EXPECT_EQ(Ask(D(0x20, 0, Bytes(size - 8, 0x33))), Answer(0x20, 4)) << size;
    EXPECT_TRUE(line.ReadMaster(1, 200).empty()) << size;
    std::lock_guard lk(*warningsLock);
    EXPECT_TRUE(std::any_of(warnings->begin(), warnings->end(), [&](const std::string& w) {
      return w.find(std::to_string(size)) != std::string::npos;
    })) << size;
  }
}

TEST_F(LocalLink, EachWakeOfTheDispatcherAndTheForwarderEmptiesItsQueue) {
  // The clock stands still from here on, so the workers' 500 ms waits never run out: only their
  // events wake them, and a burst sets an event once or twice.
  StartServer();
  const Bytes query = Sized(0x24, 8);
  {
    CSingleLock hold(&view_->m_pQue[0]->Lock(), TRUE);  // five requests seen at once
    for (int i = 0; i < 5; ++i) QueueGuiCommand(static_cast<int>(query.size()), query.data());
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Next(0), Answer(0x24, 0)) << i;

  std::vector<Bytes> frames;
  {
    CSingleLock hold(&view_->m_pQue[1]->Lock(), TRUE);  // five frames of one parser tick
    for (BYTE seq = 1; seq <= 5; ++seq) {
      frames.push_back(klink::BuildControllerFrame(0x60, seq, Bytes{0x20}));
      view_->PushSerialFrame(frames.back().data(), static_cast<int>(frames.back().size()), orvex::SERIAL_FRAME_CONTROLLER);
    }
  }
  for (const Bytes& f : frames) {
    auto d = Next(0);
    ASSERT_TRUE(d.has_value()) << "frame " << int(f[7]);
    EXPECT_EQ(Bytes(d->begin() + 8, d->end()), f);
  }
}

TEST_F(LocalLink, OpenAnyPortTakesTheFirstThatOpensAndAVanishedLineFailsWrites) {
  kserial::PtyPair line;
  GiveLine(5, line);
  StartServer();
  EXPECT_EQ(Ask(D(0x23, 0, {255})), Answer(0x23, 0));
  EXPECT_EQ(Ask(Sized(0x24, 8)), Answer(0x24, 5));
  EXPECT_EQ(Ask(D(0x23, 0, {4})), Answer(0x23, 1));  // nothing on COM4: closed, nothing open
  EXPECT_EQ(Ask(Sized(0x24, 8)), Answer(0x24, 0));
  EXPECT_EQ(Ask(D(0x23, 0, {5})), Answer(0x23, 0));

  line.CloseMaster();  // the adapter is pulled
  Bytes write = D(0x20, 0, klink::BuildControllerFrame(0x72, 2, Bytes{}));
  EXPECT_EQ(Ask(write), Answer(0x20, 4));
  EXPECT_EQ(Ask(write), Answer(0x20, 4));
  EXPECT_EQ(Ask(Sized(0x24, 8)), Answer(0x24, 5));  // still reported until the next open request

  setenv("KELDRA_COM5", (dir_.str() + "/no-port").c_str(), 1);
  EXPECT_EQ(Ask(D(0x23, 0, {255})), Answer(0x23, 1));  // none of COM1..COM20
  EXPECT_EQ(Ask(Sized(0x24, 8)), Answer(0x24, 0));
}

TEST_F(LocalLink, TheServerClosesOnlyWhenTheConsoleAsks) {
  StartServer();
  ::PostMessage(frame_, WM_CLOSE, 0, 0);
  driver_.Pump();
  EXPECT_TRUE(::IsWindow(frame_));
  Send(D(0x16, 0, {1}));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (::IsWindow(frame_) && std::chrono::steady_clock::now() < end) driver_.Advance(10);
  EXPECT_FALSE(::IsWindow(frame_));
}

TEST_F(LocalLink, TheWatchdogStartsTheConsoleOnceWhenItsWindowIsGone) {
  StartServer();
  launcher_.Clear();  // (the sleep inhibitor, where the system has one)
  CWnd console;
  ASSERT_TRUE(console.CreateEx(0, nullptr, L"Keldra", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0));
  EXPECT_EQ(Ask(D(0x16, 0, {2})), Answer(0x16, 3));
  // The dispatcher starts the watchdog's timer right after its answer.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (kui::NextTimerDue() < 0 && std::chrono::steady_clock::now() < end) driver_.Pump();
  driver_.Advance(2500 * 4);
  EXPECT_TRUE(launcher_.Requests().empty());
  console.DestroyWindow();
  driver_.Advance(2500);
  auto requests = launcher_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].program, dir_.str() + "/Keldra");  // by its absolute path, no shell
  EXPECT_EQ(requests[0].argv, std::vector<std::string>{dir_.str() + "/Keldra"});
  driver_.Advance(2500 * 4);
  EXPECT_EQ(launcher_.Requests().size(), 1u);
}

// The system bus that systemd-inhibit needs, as DBUS_SYSTEM_BUS_ADDRESS names it: a listening Unix
// socket of the test, or (listen false) a path where none is. Restores the variable when it goes.
class SystemBus {
 public:
  SystemBus(const std::filesystem::path& path, bool listen) {
    if (const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) old_ = old;
    if (listen) {
      fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un sa{};
      sa.sun_family = AF_UNIX;
      std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
      EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0) << path;
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + path.string()).c_str(), 1);
  }
  ~SystemBus() {
    if (fd_ >= 0) ::close(fd_);
    if (old_) setenv("DBUS_SYSTEM_BUS_ADDRESS", old_->c_str(), 1);
    else unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }

 private:
  int fd_ = -1;
  std::optional<std::string> old_;
};

TEST_F(LocalLink, TheSleepInhibitorIsHeldWhereTheSystemHasOne) {
  // Fake programs on PATH stand for the system's.
  auto bin = dir_ / "bin";
  SystemBus bus(dir_ / "bus", true);
  ktest::WriteFile(bin / "systemd-inhibit", "#!/bin/sh\n");
  ktest::WriteFile(bin / "tail", "#!/bin/sh\n");
  ::chmod((bin / "systemd-inhibit").c_str(), 0755);
  ::chmod((bin / "tail").c_str(), 0755);
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", bin.c_str(), 1);
  StartServer();
  setenv("PATH", path.c_str(), 1);
  auto requests = launcher_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].program, (bin / "systemd-inhibit").string());
  EXPECT_EQ(requests[0].argv, (std::vector<std::string>{(bin / "systemd-inhibit").string(), "--what=idle:sleep",
                                                        "--who=Orvex", "--why=The audio server keeps the console PC awake",
                                                        "--mode=block", (bin / "tail").string(),
                                                        "--pid=" + std::to_string(::getpid()), "-f", "/dev/null"}));
  EXPECT_TRUE(requests[0].hidden);
  EXPECT_FALSE(requests[0].wait);
}

TEST_F(LocalLink, WithoutASystemBusNoInhibitorIsStarted) {
  // systemd-inhibit could only print "Failed to connect to bus" on the operator's terminal.
  auto bin = dir_ / "bin";
  ktest::WriteFile(bin / "systemd-inhibit", "#!/bin/sh\n");
  ktest::WriteFile(bin / "tail", "#!/bin/sh\n");
  ::chmod((bin / "systemd-inhibit").c_str(), 0755);
  ::chmod((bin / "tail").c_str(), 0755);
  SystemBus bus(dir_ / "no-bus", false);
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", bin.c_str(), 1);
  StartServer();
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(launcher_.Requests().empty());
}

TEST_F(LocalLink, AnInhibitorThatEndsIsNotLeftAZombie) {
  // Where the session manager refuses, systemd-inhibit ends at once.
  auto bin = dir_ / "bin";
  SystemBus bus(dir_ / "bus", true);
  ktest::WriteFile(bin / "systemd-inhibit", "#!/bin/sh\necho $$ > \"${0%/*}/pid\"\nexit 1\n");
  ktest::WriteFile(bin / "tail", "#!/bin/sh\n");
  ::chmod((bin / "systemd-inhibit").c_str(), 0755);
  ::chmod((bin / "tail").c_str(), 0755);
  ksys::SetLauncher(nullptr);  // started for real
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", bin.c_str(), 1);
  StartServer();
  setenv("PATH", path.c_str(), 1);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string pid;
  while (pid.empty() && std::chrono::steady_clock::now() < end) {
    pid = ktest::ReadFile(bin / "pid");
    if (pid.empty() || pid.back() != '\n') pid.clear();
    driver_.Pump();
  }
  ASSERT_FALSE(pid.empty());
  const std::string proc = "/proc/" + pid.substr(0, pid.size() - 1);
  // Collected by the server once it ended, long before the server itself ends.
  while (std::filesystem::exists(proc) && std::chrono::steady_clock::now() < end) driver_.Pump();
  EXPECT_FALSE(std::filesystem::exists(proc));
}

TEST_F(LocalLink, WithoutTheSystemsInhibitorNothingIsStarted) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir_.str().c_str(), 1);
  StartServer();
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(launcher_.Requests().empty());
}

TEST_F(LocalLink, InClientModeTheSerialSideAndTheServerListsAreAbsent) {
  kserial::PtyPair line;
  GiveLine(3, line);
  StartServer("Orvex_Operation_Mode    1 : Server , 0 : Client\r\n Orvex_OperationMode: 0\r\nx\r\n y: 0\r\n");
  EXPECT_EQ(view_->m_nOperationMode, 0);
  EXPECT_TRUE(launcher_.Requests().empty());  // no power scheme
  EXPECT_EQ(Ask(D(0x23, 0, {3})), Answer(0x23, 1));
  EXPECT_EQ(Ask(Sized(0x24, 8)), Answer(0x24, 0));
  EXPECT_EQ(Ask(D(0x20, 0, {0x5A})), Answer(0x20, 4));
  Send(D(0x11, 1, {1}));
  EXPECT_TRUE(Quiet());
  // A session to a server: the RemoteLink client cannot connect yet.
  Bytes session = {1, 0x00, 0x02, 'i', 0, 0x00, 0x02, 'p', 0, 0x00, 0x02, 'h', 0, 0x00, 0x00, 0x10, 0x04};
  EXPECT_EQ(Ask(D(0x10, 0, session)), Status(3, 17, 0));
  session[2] = 0x40;  // the ID's length reaches past the datagram
  Send(D(0x10, 0, session));
  EXPECT_TRUE(Quiet());
  // The longest texts the remote client sends (ID and password of 63 characters, 289 bytes in
  // all) start a session; an ID of 64 characters does not.
  auto login = [](std::size_t idChars, std::size_t passwordChars) {
    Bytes d = {1};
    for (std::size_t chars : {idChars, passwordChars}) {
      d.insert(d.end(), {static_cast<BYTE>(2 * chars >> 8), static_cast<BYTE>(2 * chars)});
      for (std::size_t i = 0; i < chars; ++i) d.insert(d.end(), {'x', 0});
    }
    const std::string address = ktest::LoopbackAddress();  // nobody listens there
    d.insert(d.end(), {0, static_cast<BYTE>(2 * address.size())});
    for (char c : address) d.insert(d.end(), {static_cast<BYTE>(c), 0});
    d.insert(d.end(), {0, 0, 0x10, 0x04});
    return D(0x10, 0, d);
  };
  // The base port is taken only within 1..65533 (the session connects to base + 2).
  for (std::uint32_t port : {0u, 65534u, 65535u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    Bytes bad = session;
    bad[2] = 0x02;
    bad[13] = static_cast<BYTE>(port >> 24), bad[14] = static_cast<BYTE>(port >> 16);
    bad[15] = static_cast<BYTE>(port >> 8), bad[16] = static_cast<BYTE>(port);
    Send(D(0x10, 0, bad));
    EXPECT_TRUE(Quiet()) << port;
  }
  Bytes highest = session;
  highest[2] = 0x02, highest[15] = 0xFF, highest[16] = 0xFD;
  EXPECT_EQ(Ask(D(0x10, 0, highest)), Status(3, 17, 0));
  const Bytes longest = login(63, 63);
  ASSERT_GT(longest.size(), 270u);
  EXPECT_EQ(Ask(longest), Status(3, 17, 0));
  Send(login(64, 62));
  EXPECT_TRUE(Quiet());
}

}  // namespace
