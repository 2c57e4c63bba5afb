/*
 * Converts between wide strings and bytes in three encodings. The narrow code page goes through
 * iconv, under a name taken from the process override if one is set, else from the environment,
 * else CP949; the override is shared by all threads and read under its lock. UTF-8 and UTF-16LE
 * are coded by hand and don't depend on that setting. Each wide character is treated as a whole
 * code point, and input that cannot be decoded is mostly replaced rather than reported.
 */
#include "platform/base/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace kbase {
namespace {

// The code page set by the program, behind its lock. Function-local, so that other files'
// global initialisers that convert text find them constructed.
struct CodePageOverride {
  std::mutex lock;
  std::string name;
};
CodePageOverride& Override() {
  static CodePageOverride o;
  return o;
}

std::string CodePageFromNumberOrName(const std::string& v) {
  // Must come before the digit test, which an empty string would also pass.
  if (v.empty()) return "CP949";
  bool digits = v.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) return v;
  if (v == "65001") return "UTF-8";
  if (v == "949") return "CP949";
  // Other numbers get the prefix iconv expects: "1252" becomes "CP1252".
  return "CP" + v;
}

// Converts with iconv; bytes that cannot be converted become '?' (or U+FFFD going wide).
std::string Convert(const char* to, const char* from, const char* in, size_t inBytes, size_t unitIn, const char* bad,
                    size_t badLen) {
  iconv_t cd = iconv_open(to, from);
  // A name iconv does not know gives an empty result.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
  std::string out;
  // Four bytes per input byte leave room for a narrow byte that becomes a four-byte wchar_t.
  out.resize(inBytes * 4 + 16);
  char* src = const_cast<char*>(in);
  size_t srcLeft = inBytes;
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    // iconv moves both pointers and both counts, even when it stops early, so the loop resumes
    // where it stopped.
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      // resize may move the storage, so dst is rebuilt from its offset.
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: skip one unit of input and put a replacement.
    size_t skip = std::min(unitIn, srcLeft);
    src += skip;
    srcLeft -= skip;
    // The replacement is written by hand, so its room must be checked here.
    if (dstLeft < badLen) {
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2 + badLen);
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    for (size_t k = 0; k < badLen; ++k) *dst++ = bad[k];
    dstLeft -= badLen;
  }
  out.resize(static_cast<size_t>(dst - out.data()));
  iconv_close(cd);
  return out;
}

}  // namespace

std::string NarrowCodePageName() {
  CodePageOverride& o = Override();
  std::lock_guard<std::mutex> g(o.lock);
  // Returned by value, because the name may change once the lock is released.
  if (!o.name.empty()) return o.name;
  const char* env = std::getenv("KELDRA_CODEPAGE");
  return CodePageFromNumberOrName(env ? env : "");
}

void SetNarrowCodePage(const std::string& name) {
  CodePageOverride& o = Override();
  std::lock_guard<std::mutex> g(o.lock);
  // An empty stored name means no override, so lookups fall back to the environment.
  o.name = name.empty() ? std::string() : CodePageFromNumberOrName(name);
}

std::wstring NarrowToWide(std::string_view s) {
  if (s.empty()) return std::wstring();
  std::string cp = NarrowCodePageName();
  const wchar_t rep = 0xFFFD;
  std::string raw = Convert("WCHAR_T", cp.c_str(), s.data(), s.size(), 1, reinterpret_cast<const char*>(&rep), sizeof rep);
  // Convert returns raw bytes in native wchar_t layout, so the byte count is divided to get
  // characters.
  return std::wstring(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
}

std::string WideToNarrow(std::wstring_view s) {
  if (s.empty()) return std::string();
  std::string cp = NarrowCodePageName();
  return Convert(cp.c_str(), "WCHAR_T", reinterpret_cast<const char*>(s.data()), s.size() * sizeof(wchar_t),
                 sizeof(wchar_t), "?", 1);
}

std::wstring Utf8ToWide(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
    else { out += static_cast<wchar_t>(0xFFFD); ++i; continue; }
    // A sequence cut off by the end of input gives one U+FFFD for all that is left.
    if (i + n > s.size()) { out += static_cast<wchar_t>(0xFFFD); break; }
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is skipped, so the byte that broke the sequence is decoded in its own
    // right: E2 41 42 gives U+FFFD, A, B.
    if (!ok) { out += static_cast<wchar_t>(0xFFFD); ++i; continue; }
    out += static_cast<wchar_t>(cp);
    i += n;
  }
  return out;
}

std::string WideToUtf8(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t wc : s) {
    char32_t c = static_cast<char32_t>(wc);
    // UTF-8 has no form for surrogates, so a lone one is replaced.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += "\xEF\xBF\xBD";
    }
  }
  return out;
}

std::wstring Utf16LeToWide(const std::uint8_t* data, std::size_t bytes) {
  std::wstring out;
  out.reserve(bytes / 2);
  // An odd last byte is ignored.
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    char32_t u = static_cast<char32_t>(data[i] | (data[i + 1] << 8));
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes) {
      char32_t lo = static_cast<char32_t>(data[i + 2] | (data[i + 3] << 8));
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2 below passes the
        // second half.
        out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    // An unpaired surrogate is kept as it is, and WideToUtf16Le writes it back unchanged.
    out += static_cast<wchar_t>(u);
  }
  return out;
}

std::vector<std::uint8_t> WideToUtf16Le(std::wstring_view s) {
  std::vector<std::uint8_t> out;
  out.reserve(s.size() * 2);
  auto put = [&](char32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>((u >> 8) & 0xFF));
  };
  for (wchar_t wc : s) {
    char32_t c = static_cast<char32_t>(wc);
    if (c >= 0x10000 && c < 0x110000) {
      // The reverse of the pairing above: 0x1F600 leaves 0xF600, whose upper bits give D83D and
      // lower ten bits DE00.
      c -= 0x10000;
      put(0xD800 + (c >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else if (c >= 0x110000) {
      put(0xFFFD);
    } else {
      put(c);
    }
  }
  return out;
}

}  // namespace kbase
