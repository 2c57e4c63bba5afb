/*
 * Holds one process-wide sink behind a mutex and passes each line to it, or to stderr when none is
 * set.
 */
#include "platform/sys/diag.h"

#include <cstdio>
#include <mutex>

namespace ksys {

namespace {
std::mutex g_mu;
LogSink g_sink;
}  // namespace

LogSink SetLogSink(LogSink sink) {
  std::lock_guard lk(g_mu);
  LogSink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

void LogLine(LogLevel level, const std::string& line) {
  LogSink sink;
  {
    // Copied here, called unlocked: a sink may log again without deadlock.
    std::lock_guard lk(g_mu);
    sink = g_sink;
  }
  if (sink) {
    sink(level, line);
    return;
  }
  std::fprintf(stderr, "%s%s\n", level == LogLevel::Warning ? "warning: " : "", line.c_str());
}

}  // namespace ksys
