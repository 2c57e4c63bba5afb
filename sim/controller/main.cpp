// zorn-sim: the central controller on a serial port or on a pty of its own, for tests and demos
// wherever no controller is connected.
//
//   zorn-sim [--pty | --port COMn|PATH] [--control SOCKET] [--alive-ms N] [--verbose]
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
    std::snprintf(h, sizeof h, "%02X ", c);
    s += h;
  }
  return s;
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
      if (verbose) std::fprintf(stderr, "tx %s\n", Hex(f).c_str());
      line.Write(f);
    }
  };
  simhost::ServeHooks hooks;
  hooks.onLine = [&](const unsigned char* data, std::size_t size) {
    reader.Feed(data, size);
    zornsim::CtrlFrame f;
    while (reader.Next(f)) {
      if (verbose) std::fprintf(stderr, "rx %s\n", Hex(zornsim::EncodeCtrlFrame(f.code, f.seq, f.payload)).c_str());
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
