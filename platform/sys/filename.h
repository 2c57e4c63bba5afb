#pragma once
// File names made from names the programs choose (instance locks, title sockets). Private to
// platform/sys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/codepage.h"

namespace ksys::detail {

// Appends `name` (as UTF-8) to `out`, every byte but A-Z, a-z, 0-9, '-' and '_' written as %XX.
// File names have a length limit: when the result is longer than `limit`, its first `keep`
// characters are kept and "~" and a 16-digit hash of the whole are appended, so that long names
// stay apart.
inline std::string FileSafeName(std::string out, std::wstring_view name, std::size_t limit, std::size_t keep) {
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : kbase::WideToUtf8(name)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (out.size() > limit) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : out) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    for (int i = 0; i < 16; ++i) buf[i] = hex[(h >> (60 - 4 * i)) & 15];
    buf[16] = 0;
    out = out.substr(0, keep) + "~" + buf;
  }
  return out;
}

}  // namespace ksys::detail
