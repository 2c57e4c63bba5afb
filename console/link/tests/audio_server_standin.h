#pragma once
// A small stand-in for the audio server between the link and the controller simulator on a pty:
// it writes the link's FRAME_SERIAL_WRITE payloads to the line, and for every frame the
// controller sends it acknowledges the frame on the line (a 'Z' frame of command 0x61 with the
// frame's sequence byte) and passes it on to the link as FRAME_SERIAL_DATA. It keeps the frames it
// wrote, and can lose the next frame of a given command on the way, as a broken line would.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/link/tests/link_fixture.h"
#include "platform/serial/serial.h"
#include "sim/controller/frames.h"

namespace klinktest {

class AudioServerStandIn {
 public:
  ~AudioServerStandIn() { Stop(); }

  bool Start(const std::string& device) {
    if (!udp_.Open() || !udp_.BindLocalLink(4100)) return false;
    if (!line_.OpenPath(device)) return false;  // 9600 baud, 8N1
    if (!line_.StartWatch([this](const unsigned char* p, std::size_t n) { FromLine(p, n); })) return false;
    run_ = true;
    thread_ = std::thread([this] { FromLink(); });
    return true;
  }
  void Stop() {
    run_ = false;
    udp_.Close();
    if (thread_.joinable()) thread_.join();
    line_.Close();
  }

  std::atomic<int> written{0};   // frames written to the line
  std::atomic<int> relayed{0};   // controller frames passed to the link
  std::atomic<int> lastSeq{-1};  // sequence byte of the last frame acknowledged
  std::atomic<int> dropNext{-1};  // command byte of the next frame to lose, -1 none

  // The controller frames written to the line so far (each without the local-link header).
  std::vector<Bytes> Frames() {
    std::lock_guard lk(framesMu_);
    return frames_;
  }

 private:
  void FromLink() {
    Bytes buf(klink::kMaxDatagram);
    while (run_) {
      int n = udp_.RecvFrom(buf.data(), buf.size(), nullptr, 100);
      if (n == knet::kClosed) break;
      if (n > 14 && buf[0] == FRAME_SERIAL_WRITE) {
        int drop = buf[14];
        if (dropNext.compare_exchange_strong(drop, -1)) continue;  // lost on the way
        // Counted before it goes out: the controller's answer may reach the test first.
        {
          std::lock_guard lk(framesMu_);
          frames_.emplace_back(buf.begin() + 8, buf.begin() + n);
        }
        ++written;
        line_.Write(buf.data() + 8, static_cast<std::size_t>(n - 8));
      }
    }
  }
  void FromLine(const unsigned char* p, std::size_t n) {
    std::lock_guard lk(mu_);
    reader_.Feed(p, n);
    zornsim::CtrlFrame f;
    while (reader_.Next(f)) {
      const zornsim::Bytes ack = zornsim::EncodeLinkAck(f.seq);
      line_.Write(ack.data(), ack.size());
      lastSeq = f.seq;
      const zornsim::Bytes frame = zornsim::EncodeCtrlFrame(f.code, f.seq, f.payload);
      const Bytes d = SerialData(Bytes(frame.begin(), frame.end()));
      udp_.SendTo(d.data(), d.size(), knet::LoopbackAddress(), 4101);
      ++relayed;
    }
  }

  std::mutex framesMu_;
  std::vector<Bytes> frames_;
  knet::UdpSocket udp_;
  kserial::SerialPort line_;
  std::mutex mu_;
  zornsim::FrameReader reader_;
  std::atomic<bool> run_{false};
  std::thread thread_;
};

}  // namespace klinktest
