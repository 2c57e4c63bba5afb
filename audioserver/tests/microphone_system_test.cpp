// A remote microphone end to end (real clock): the built Orvex in server mode, and a second Orvex
// in client mode on another loopback address playing the remote PC, whose microphone is a 1 kHz
// tone in a capture file. This test speaks for the console and for the remote client over the two
// local links; the tone must come out of the server's recording sink.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/accounts/Accounts.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/net/net.h"
#include "platform/net/socket.h"
#include "platform/sys/process.h"
#include "platform/testkit/testkit.h"

namespace {

using Bytes = std::vector<BYTE>;

class MicrophoneSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    serverAddress_ = knet::LoopbackAddress();
    const auto last = serverAddress_.rfind('.');
    const int host = std::atoi(serverAddress_.c_str() + last + 1);
    clientAddress_ = serverAddress_.substr(0, last + 1) + std::to_string(host == 254 ? 2 : host + 1);
    // The console PC's accounts.
    CArray<_listmember> users;
    _listmember u{};
    wcsncpy(u.id, L"kim", 63);
    u.role = 1;
    ASSERT_TRUE(SetPassword(u, L"Secret"));
    users.Add(u);
    std::filesystem::create_directories(server_.path() / "INI");
    ASSERT_TRUE(SaveLoginUsers(CString(kbase::Utf8ToWide((server_.path() / "INI" / "Login_Cfg.QXF").string())), users,
                               CString()));
    atest::WriteCaptureTone(client_.path() / "mic.raw", 1000, 60.0, 0.5);

    ASSERT_TRUE(console_.Open() && console_.Bind(serverAddress_, 4101));
    ASSERT_TRUE(remote_.Open() && remote_.Bind(clientAddress_, 4101));
    ASSERT_TRUE(remoteSend_.Open() && remoteSend_.Bind(clientAddress_, 0));
    // The console PC as one without a sound card plays it (the output falls back to the recording
    // sink); one with a card has the recording sink replace it.
    serverPid_ = Launch(server_, 1, serverAddress_,
                        {{"KELDRA_AUDIO_SINK", atest::HasPlaybackDevice() ? std::optional<std::string>("record") : std::nullopt},
                         {"KELDRA_AUDIO_RECORD_SPEED", "1"},
                         {"KELDRA_AUDIO_RECORD_FILE", (server_.path() / "heard.raw").string()}});
    clientPid_ = Launch(client_, 0, clientAddress_,
                        {{"KELDRA_AUDIO_SINK", "record"},
                         {"SDL_AUDIODRIVER", "disk"},
                         {"SDL_DISKAUDIOFILEIN", (client_.path() / "mic.raw").string()}});
    ASSERT_GT(serverPid_, 0);
    ASSERT_GT(clientPid_, 0);
  }
  void TearDown() override {
    for (int pid : {clientPid_, serverPid_})
      if (pid > 0) ksys::EndProcess(pid, 3000);
  }
  // Starts the built Orvex in its own folder, runtime folder and loopback address, with the given
  // environment besides.
  int Launch(const ktest::TempDir& dir, int mode, const std::string& loopback,
             const std::vector<std::pair<std::string, std::optional<std::string>>>& env) {
    ktest::WriteFile(dir.path() / "Orvex.cfg",
                     ktest::Utf16Le("Orvex_Operation_Mode    1 : Server , 0 : Clinet\r\n Orvex_OperationMode: " +
                                        std::to_string(mode) +
                                        "\r\nOrvex_DiaLog_Enable     1 : Display , 0 : NonDisplay\r\n Orvex_DiaLog_Enable: 0\r\n",
                                    false));
    std::filesystem::create_directories(dir.path() / "run");
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    auto set = [&](const std::string& name, const std::optional<std::string>& value) {
      const char* old = std::getenv(name.c_str());
      saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    };
    set("KELDRA_LOOPBACK", loopback);
    set("KELDRA_RUNTIME_DIR", (dir.path() / "run").string());
    for (const auto& [name, value] : env) set(name, value);
    ksys::ProcessRequest r;
    r.program = ORVEX_PROGRAM;
    r.argv = {ORVEX_PROGRAM};
    r.folder = dir.str();
    r.hidden = true;
    auto started = ksys::RealLauncher().Launch(r);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
    return started.started ? started.pid : -1;
  }
  // The next FRAME_SERVER_STATUS of a class on a local link within ms.
  static std::optional<Bytes> NextStatus(knet::UdpSocket& s, BYTE cls, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Bytes buf(4096);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return std::nullopt;
      const int n = s.RecvFrom(buf.data(), buf.size(), nullptr, static_cast<int>(left));
      if (n >= 11 && buf[0] == 0x36 && buf[8] == cls) return Bytes(buf.begin(), buf.begin() + n);
    }
  }
  void ToRemoteServer(const Bytes& d) { remoteSend_.SendTo(d.data(), d.size(), clientAddress_, 4100); }

  // The server's recording: stereo float frames.
  std::vector<float> Heard() { return atest::ReadRecording(server_.path() / "heard.raw"); }

  ktest::TempDir server_, client_;
  std::string serverAddress_, clientAddress_;
  knet::UdpSocket console_, remote_, remoteSend_;
  int serverPid_ = -1, clientPid_ = -1;
};

TEST_F(MicrophoneSystem, AToneCapturedAtTheRemotePcIsHeardAtTheConsolePc) {
  // The remote client's session, logged in through its own audio server.
  auto text = [](const std::string& s) {
    Bytes b = {0, static_cast<BYTE>(2 * s.size())};
    for (char c : s) b.insert(b.end(), {static_cast<BYTE>(c), 0});
    return b;
  };
  Bytes login = {0x10, 0, 0, 0, 0, 0, 0, 0, 1};
  for (const Bytes& t : {text("kim"), text("Secret"), text(serverAddress_)}) login.insert(login.end(), t.begin(), t.end());
  login.insert(login.end(), {0, 0, 0x10, 0x04});  // base port 4100
  bool session = false;
  for (int attempt = 0; attempt < 10 && !session; ++attempt) {  // the servers may still be starting
    ToRemoteServer(login);
    for (auto s = NextStatus(remote_, 3, 2000); s && !session; s = NextStatus(remote_, 3, 300))
      session = (*s)[9] == 3;  // the session thread runs
  }
  ASSERT_TRUE(session);

  // The microphone on: logged in on the audio port, the sender runs.
  ToRemoteServer({0x90, 0, 0, 0, 0, 0, 0, 4, 2, '1', 0, 0});
  std::vector<int> codes;
  for (auto s = NextStatus(remote_, 3, 15000); s && codes.size() < 2; s = NextStatus(remote_, 3, 15000))
    codes.push_back((*s)[9]);
  ASSERT_EQ(codes, (std::vector<int>{1, 5}));
  // The console's audio server reports the microphone client.
  auto audio = NextStatus(console_, 5, 15000);
  ASSERT_TRUE(audio);
  EXPECT_EQ((*audio)[9], 1);

  // The log-in, twelve chunks and the first rounds at volume 0 pass; then the tone is heard.
  std::vector<float> heard;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  while (atest::SoundingFrames(heard) < 44100 * 2 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    heard = Heard();
  }
  ASSERT_GE(atest::SoundingFrames(heard), 44100u * 2);
  EXPECT_NEAR(atest::ToneFrequency(heard, 44100), 1000.0, 10.0);

  // The microphone off: the client's sender ends, and so does the server's side.
  ToRemoteServer({0x90, 0, 0, 0, 0, 0, 0, 4, 2, '2', 0, 0});
  auto ended = NextStatus(remote_, 3, 8000);
  ASSERT_TRUE(ended);
  EXPECT_EQ((*ended)[9], 4);
  bool serverEnded = false;
  for (auto s = NextStatus(console_, 5, 8000); s && !serverEnded; s = NextStatus(console_, 5, 8000))
    serverEnded = (*s)[9] == 2;
  EXPECT_TRUE(serverEnded);
}

}  // namespace
