// kov-sim: a Kov link module with its devices on a pty of its own (or a serial port), for the
// setup tool's tests and demos.
//
//   kov-sim [--pty | --port COMn|PATH] [--control SOCKET] [--verbose]
//
// First prints the device it serves (the pty's slave path: the tool's port, KELDRA_COMn) on a
// line of its own, then answers the frames that arrive and takes control lines (module.h) from
// standard input and from clients of the Unix socket SOCKET. Ends on "quit", SIGINT or SIGTERM,
// and without a control socket also when its standard input ends; with status 3 when the serial
// device vanishes.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "sim/controller/sim_line.h"
#include "sim/kovmodule/module.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage() {
  std::fprintf(stderr, "usage: kov-sim [--pty | --port COMn|PATH] [--control SOCKET] [--verbose]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string port, control;
  bool pty = false, verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pty") {
      pty = true;
    } else if (a == "--port" && i + 1 < argc) {
      port = argv[++i];
    } else if (a == "--control" && i + 1 < argc) {
      control = argv[++i];
    } else if (a == "--verbose") {
      verbose = true;
    } else {
      return Usage();
    }
  }
  if (pty && !port.empty()) return Usage();
  simhost::Line line;
  int listener = -1;
  if (!simhost::StartSimulator(line, port, control, listener, "kov-sim", OnSignal)) return 1;

  kovsim::Module module;
  auto send = [&](const std::vector<kovsim::Bytes>& frames) {
    for (const auto& f : frames) {
      if (verbose) std::fprintf(stderr, "tx %zu bytes\n", f.size());
      line.Write(f);
    }
  };
  simhost::ServeHooks hooks;
  hooks.onLine = [&](const unsigned char* data, std::size_t size) { send(module.Feed(data, size)); };
  hooks.onControl = [&](const std::string& l, bool& quit) {
    kovsim::Module::ControlResult r = module.Control(l);
    send(r.frames);
    quit = r.quit;
    return r.reply;
  };
  const int status = simhost::Serve(line, listener, hooks, g_stop, "kov-sim");
  simhost::EndControl(listener, control);
  return status;
}
