#pragma once
// Window titles across processes. A program's titled top-level window is published in the
// runtime folder (instance.h) as a Unix socket of its own; another process finds it there by the
// title and asks it to come to the front, to show itself in a given way or to close. The socket
// is gone with the window (or with the process: an entry whose process ended is removed by the
// next search that meets it).
//
// A request is answered as soon as it is taken and carried out afterwards, on the registry's own
// thread, so that two processes asking each other never wait on one another.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ksys {

enum class TitleRequest : std::uint8_t {
  Ping = 0,   // only answers: the window is there
  Front = 1,  // bring to the front
  Show = 2,   // show or hide; the argument is the show command
  Close = 3,  // ask it to close (as a close request from the system: it may refuse)
};

// Runs on the registry's thread for each request but Ping.
using TitleRequestFn = std::function<void(TitleRequest request, int arg)>;

// Publishes a title; returns its id, 0 when it could not be published (no runtime folder).
std::uint64_t PublishTitle(std::wstring_view title, TitleRequestFn onRequest);
// Withdraws a published title (its socket goes at once; a request already taken may still run).
// Never waits for the registry's thread, so it may be called from a handler's target thread.
void WithdrawTitle(std::uint64_t id);

// The windows of other processes that answer under this title, as endpoints for
// SendTitleRequest (socket file names in the runtime folder), one for each window.
std::vector<std::string> FindTitledWindows(std::wstring_view title);
// Sends a request to one endpoint; true when the window with this title answered.
bool SendTitleRequest(const std::string& endpoint, std::wstring_view title, TitleRequest request, int arg = 0);

// The name part every endpoint of a title begins with (letters, digits, '-' and '_' kept, other
// bytes written %XX, long titles cut and followed by a hash).
std::string TitleFilePrefix(std::wstring_view title);

}  // namespace ksys
