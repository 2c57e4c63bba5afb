#pragma once
// Where this layer reports what a program's own log should know (a worker left running, a
// batch file with no script): a sink the program installs, standard error until then.
#include <functional>
#include <string>

namespace ksys {

enum class LogLevel { Debug, Warning };
using LogSink = std::function<void(LogLevel level, const std::string& line)>;

// Installs the sink (an empty one restores standard error); returns the previous one.
LogSink SetLogSink(LogSink sink);
void LogLine(LogLevel level, const std::string& line);

}  // namespace ksys
