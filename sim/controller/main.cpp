// zorn-sim: the central controller on a serial port or on a pty of its own, for tests and demos
// wherever no controller is connected.
//
//   zorn-sim [--pty | --port COMn|PATH] [--control SOCKET] [--alive-ms N] [--verbose]
//
// With --verbose every frame received and sent goes to standard error as one line: the local
// time, "rx" or "tx", the length, the bytes in hex and the frame's name where it is known.
//
// First prints the device it serves (the pty's slave path, which the audio server opens as its
// port) on a line of its own. Then answers the frames that arrive, sends the keep-alive answer
// every N ms (default 1000, 0 none) and takes control lines (control.h) from standard input and
// from clients of the Unix socket SOCKET. Ends on "quit", SIGINT or SIGTERM, and without a
// control socket also when its standard input ends; ends with status 3 when the serial device
// vanishes.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/serial/serial.h"
#include "sim/controller/sim_line.h"
#include "sim/controller/control.h"
#include "sim/controller/controller.h"
#include "sim/controller/frames.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int Usage() {
  std::fprintf(stderr, "usage: zorn-sim [--pty | --port COMn|PATH] [--control SOCKET] [--alive-ms N] [--verbose]\n");
  return 2;
}

std::string Hex(const zornsim::Bytes& b) {
  std::string s;
  char h[4];
  for (auto c : b) {
    std::snprintf(h, sizeof h, s.empty() ? "%02X" : " %02X", c);
    s += h;
  }
  return s;
}

// One line of the traffic log: "14:03:07.250 rx  29 bytes  5A 91 ... 95  zone".
void LogFrame(bool received, const zornsim::Bytes& frame) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const long ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&t, &local);
  // A controller frame carries its code at byte 6.
  const char* name = frame.size() > 6 ? zornsim::FrameName(frame[6], received) : nullptr;
  std::fprintf(stderr, "%02d:%02d:%02d.%03ld %s %4zu bytes  %s%s%s\n", local.tm_hour, local.tm_min, local.tm_sec, ms,
               received ? "rx" : "tx", frame.size(), Hex(frame).c_str(), name ? "  " : "", name ? name : "");
  std::fflush(stderr);
}


}  // namespace

int main(int argc, char** argv) {
  std::string port, control;
  bool pty = false, verbose = false;
  long alive = 1000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--pty") {
      pty = true;
    } else if (a == "--port" && i + 1 < argc) {
      port = argv[++i];
    } else if (a == "--control" && i + 1 < argc) {
      control = argv[++i];
    } else if (a == "--alive-ms" && i + 1 < argc) {
      char* end = nullptr;
      alive = std::strtol(argv[++i], &end, 10);
      if (!end || *end || alive < 0) return Usage();
    } else if (a == "--verbose") {
      verbose = true;
    } else {
      return Usage();
    }
  }
  if (pty && !port.empty()) return Usage();

  simhost::Line line;
  int listener = -1;
  if (!simhost::StartSimulator(line, port, control, listener, "zorn-sim", OnSignal)) return 1;

  zornsim::Controller ctl;
  zornsim::FrameReader reader;
  long long nextAlive = alive > 0 ? NowMs() + alive : -1;

  auto send = [&](const std::vector<zornsim::Bytes>& frames) {
    for (const auto& f : frames) {
      if (verbose) LogFrame(false, f);
      line.Write(f);
    }
  };
  simhost::ServeHooks hooks;
  hooks.onLine = [&](const unsigned char* data, std::size_t size) {
    reader.Feed(data, size);
    zornsim::CtrlFrame f;
    while (reader.Next(f)) {
      if (verbose) LogFrame(true, zornsim::EncodeCtrlFrame(f.code, f.seq, f.payload));
      send(ctl.OnFrame(f));
    }
  };
  hooks.onControl = [&](const std::string& l, bool& quit) {
    zornsim::ControlResult r = zornsim::RunControlLine(ctl, l);
    send(r.frames);
    if (r.aliveMs >= 0) {
      alive = r.aliveMs;
      nextAlive = alive > 0 ? NowMs() + alive : -1;
    }
    quit = r.quit;
    return r.reply;
  };
  hooks.timerDueMs = [&] { return nextAlive < 0 ? -1 : std::max(0LL, nextAlive - NowMs()); };
  hooks.onTimer = [&] {
    send(ctl.KeepAlive());
    nextAlive = NowMs() + alive;
  };
  const int status = simhost::Serve(line, listener, hooks, g_stop, "zorn-sim");

  simhost::EndControl(listener, control);
  return status;
}
