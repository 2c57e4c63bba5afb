#pragma once
// The system asking a program to end: SIGTERM, SIGINT and SIGHUP. The handler only writes the
// signal's number to a pipe; a thread of its own reads it and calls the program's function,
// where ordinary code may run (post a message, log a line).
#include <functional>

namespace ksys {

using ShutdownSignalFn = std::function<void(int signal)>;

// Installs the handlers and starts the reading thread on the first call; a later call replaces
// the function. SIGINT and SIGHUP that the process was started with ignored (a background job
// of a script, nohup) stay ignored. The function runs on the reading thread, once per signal
// received; while the function is empty a signal does what it does by default. False when the pipe or the thread cannot be made.
bool WatchShutdownSignals(ShutdownSignalFn fn);

// A write to a pipe or socket whose reader has gone (standard error piped into a program that has
// ended, say) fails with EPIPE rather than end the process: the line is lost, nothing more.
// Processes started afterwards get the default back (the launcher resets it).
void IgnoreBrokenPipes();

// "SIGTERM", "SIGINT", "SIGHUP"; "signal" for any other.
const char* ShutdownSignalName(int signal);

}  // namespace ksys
