/*
 * Expands a wide printf-style format against a list of typed arguments. Literal text is copied in
 * runs; at each % the flags, width, precision and length modifiers are parsed, then the conversion
 * letter takes the next argument and renders it. Plain integers are written directly, numbers with
 * options go through snprintf with a rebuilt narrow specification, and text is padded here. The
 * kind stored in an argument, not the format, tells which union member to read for text and
 * ordinary numbers.
 */
#include "platform/base/format.h"

#include <cstdio>
#include <cwchar>

#include "platform/base/codepage.h"

namespace kbase {
namespace {

std::wstring Widen(const char* s) {
  std::wstring w;
  // The step through unsigned char keeps a high byte from becoming a negative value.
  for (; *s; ++s) w += static_cast<wchar_t>(static_cast<unsigned char>(*s));
  return w;
}

// Digits of v in the base, as printf writes them with no flag, width or precision.
void AppendDigits(std::wstring& out, unsigned long long v, unsigned base, bool upper, bool negative) {
  // Large enough for the longest case, the 22 octal digits of a 64-bit value.
  wchar_t buf[24];
  wchar_t* end = buf + 24;
  wchar_t* p = end;
  const wchar_t* digits = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
  // Digits are produced last first, filling the buffer from its end. The test comes after the body
  // so that zero still prints one digit.
  do {
    *--p = digits[v % base];
    v /= base;
  } while (v != 0);
  if (negative) *--p = L'-';
  out.append(p, static_cast<size_t>(end - p));
}

void Pad(std::wstring& out, std::wstring_view body, int width, bool left, wchar_t fill = L' ') {
  // A width of -1, meaning none, makes pad negative and adds nothing. Width is a minimum and does
  // not cut the body.
  int pad = width - static_cast<int>(body.size());
  if (pad > 0 && !left) out.append(static_cast<size_t>(pad), fill);
  out.append(body);
  if (pad > 0 && left) out.append(static_cast<size_t>(pad), L' ');
}

}  // namespace

std::wstring FormatArgs(std::wstring_view fmt, std::span<const FmtArg> args) {
  std::wstring out;
  out.reserve(fmt.size() + 16);
  size_t next = 0;
  // Hands out arguments in order, then null once they run out. A * takes its argument before the
  // value does, so "%*d" with 5 and 42 prints 42 in five columns.
  auto take = [&]() -> const FmtArg* { return next < args.size() ? &args[next++] : nullptr; };
  for (size_t i = 0; i < fmt.size();) {
    if (fmt[i] != L'%') {
      size_t pct = fmt.find(L'%', i);
      if (pct == std::wstring_view::npos) pct = fmt.size();
      out.append(fmt.substr(i, pct - i));
      i = pct;
      continue;
    }
    // Remembered so that an unknown or unfinished specification can be copied out as written.
    size_t start = i++;
    if (i < fmt.size() && fmt[i] == L'%') {
      out += L'%';
      ++i;
      continue;
    }
    // wcschr also finds the null that ends its set, so the extra test on fmt[i] keeps an embedded
    // null from being read as a flag.
    std::string flags;
    while (i < fmt.size() && std::wcschr(L"-+ #0", fmt[i]) && fmt[i]) flags += static_cast<char>(fmt[i++]);
    // -1 means not given, which must stay distinct from an explicit precision of 0.
    int width = -1, prec = -1;
    if (i < fmt.size() && fmt[i] == L'*') {
      ++i;
      if (auto a = take()) width = static_cast<int>(a->kind == FmtArg::Unsigned ? a->u : a->i);
      // A negative width argument asks for left alignment: -5 becomes the - flag and width 5.
      if (width < 0) {
        flags += '-';
        width = -width;
      }
    } else {
      while (i < fmt.size() && fmt[i] >= L'0' && fmt[i] <= L'9') width = (width < 0 ? 0 : width) * 10 + (fmt[i++] - L'0');
    }
    if (i < fmt.size() && fmt[i] == L'.') {
      ++i;
      // A dot without digits means precision 0. A negative one from * counts as not given, since
      // later tests ask for prec >= 0.
      prec = 0;
      if (i < fmt.size() && fmt[i] == L'*') {
        ++i;
        if (auto a = take()) prec = static_cast<int>(a->kind == FmtArg::Unsigned ? a->u : a->i);
      } else {
        while (i < fmt.size() && fmt[i] >= L'0' && fmt[i] <= L'9') prec = prec * 10 + (fmt[i++] - L'0');
      }
    }
    // Length modifiers: h, hh, l, ll, L, j, z, t, I, I32, I64, w.
    int shortness = 0;
    bool narrowHint = false, wideHint = false;
    // Modifiers are consumed in any number. For integers only h has an effect, because the size
    // otherwise comes from the argument itself.
    while (i < fmt.size()) {
      wchar_t m = fmt[i];
      if (m == L'h') { ++shortness; narrowHint = true; ++i; }
      else if (m == L'l' || m == L'L' || m == L'j' || m == L'z' || m == L't' || m == L'q') { wideHint = true; ++i; }
      else if (m == L'w') { wideHint = true; ++i; }
      else if (m == L'I') {
        ++i;
        if (i + 1 < fmt.size() && ((fmt[i] == L'3' && fmt[i + 1] == L'2') || (fmt[i] == L'6' && fmt[i + 1] == L'4'))) i += 2;
      } else break;
    }
    // The format ended inside a specification, so its text is kept: "50%" prints 50%.
    if (i >= fmt.size()) {
      out.append(fmt.substr(start));
      break;
    }
    wchar_t conv = fmt[i++];
    bool left = flags.find('-') != std::string::npos;
    const FmtArg* a = nullptr;
    switch (conv) {
      case L's': case L'S': {
        a = take();
        (void)narrowHint; (void)wideHint;
        if (a && a->kind == FmtArg::WStr && a->ws && prec < 0 && width < 0) {
          out.append(a->ws);  // the common case, without a copy
          break;
        }
        std::wstring body;
        if (a && a->kind == FmtArg::WStr) body = a->ws ? a->ws : L"(null)";
        else if (a && a->kind == FmtArg::NStr) body = a->ns ? NarrowToWide(a->ns) : L"(null)";
        else if (a && a->kind == FmtArg::Ptr && a->p == nullptr) body = L"(null)";
        // Cut after conversion to wide, so precision counts characters, not narrow bytes.
        if (prec >= 0 && static_cast<size_t>(prec) < body.size()) body.resize(static_cast<size_t>(prec));
        Pad(out, body, width, left);
        break;
      }
      case L'c': case L'C': {
        a = take();
        std::wstring body;
        if (a && (a->kind == FmtArg::Signed || a->kind == FmtArg::Unsigned)) {
          long long v = a->kind == FmtArg::Signed ? a->i : static_cast<long long>(a->u);
          // %C and %hc take the value as one byte in the narrow code page; plain %c takes it as a
          // wide character.
          if (conv == L'C' || narrowHint) body = NarrowToWide(std::string(1, static_cast<char>(v)));
          else body.assign(1, static_cast<wchar_t>(v));
        }
        Pad(out, body, width, left);
        break;
      }
      case L'd': case L'i': case L'u': case L'x': case L'X': case L'o': {
        a = take();
        if (!a) break;
        // Flags, width and precision are put back into a narrow specification, with ll added later
        // because values are held in 64 bits. "%05d" with 42 runs as "%05lld" and gives 00042.
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (prec >= 0) spec.append(1, '.').append(std::to_string(prec));
        char buf[128];
        bool isSignedConv = conv == L'd' || conv == L'i';
        if (a->kind == FmtArg::Double || a->kind == FmtArg::WStr || a->kind == FmtArg::NStr || a->kind == FmtArg::Ptr) {
          // A double is truncated first, so %d of 3.9 prints 3.
          unsigned long long bits = a->kind == FmtArg::Double ? static_cast<unsigned long long>(static_cast<long long>(a->d))
                                                              : reinterpret_cast<std::uintptr_t>(a->p);
          std::snprintf(buf, sizeof buf, (spec + "ll" + static_cast<char>(conv)).c_str(), bits);
        } else {
          int size = a->size ? a->size : 4;
          if (shortness == 1) size = 2;
          if (shortness >= 2) size = 1;
          unsigned long long raw = a->kind == FmtArg::Signed ? static_cast<unsigned long long>(a->i) : a->u;
          // Shifting by 64 is undefined, so eight-byte values get their full mask separately.
          unsigned long long mask = size >= 8 ? ~0ULL : ((1ULL << (size * 8)) - 1);
          // Drops the sign extension from storage in 64 bits: %x of a four-byte -1 prints
          // ffffffff, not sixteen digits.
          unsigned long long uv = raw & mask;
          if (isSignedConv) {
            long long sv;
            if (size >= 8) sv = static_cast<long long>(uv);
            else {
              unsigned long long sign = 1ULL << (size * 8 - 1);
              // Restores the sign at the chosen size: %hd of 65535 has bit 0x8000 set and gives
              // 65535 - 65535 - 1 = -1.
              sv = (uv & sign) ? static_cast<long long>(uv) - static_cast<long long>(mask) - 1 : static_cast<long long>(uv);
            }
            if (flags.empty() && width < 0 && prec < 0) {
              // Subtracting in unsigned arithmetic gives the right magnitude even for the lowest
              // long long, whose negation doesn't fit.
              AppendDigits(out, sv < 0 ? 0ULL - static_cast<unsigned long long>(sv) : static_cast<unsigned long long>(sv), 10,
                           false, sv < 0);
              // Leaves the switch, so the unfilled buf is not appended below.
              break;
            }
            std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), sv);
          } else {
            if (flags.empty() && width < 0 && prec < 0) {
              AppendDigits(out, uv, conv == L'o' ? 8 : (conv == L'u' ? 10 : 16), conv == L'X', false);
              break;
            }
            std::snprintf(buf, sizeof buf, (spec + "ll" + static_cast<char>(conv)).c_str(), uv);
          }
        }
        out += Widen(buf);
        break;
      }
      case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A': {
        a = take();
        if (!a) break;
        // Integers are accepted too, so %f of 3 prints 3.000000; other kinds print as zero.
        double v = a->kind == FmtArg::Double ? a->d
                   : a->kind == FmtArg::Signed ? static_cast<double>(a->i)
                   : a->kind == FmtArg::Unsigned ? static_cast<double>(a->u) : 0.0;
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (prec >= 0) spec.append(1, '.').append(std::to_string(prec));
        spec += static_cast<char>(conv);
        char buf[512];
        std::snprintf(buf, sizeof buf, spec.c_str(), v);
        out += Widen(buf);
        break;
      }
      case L'p': {
        a = take();
        char buf[64];
        const void* p = a && a->kind == FmtArg::Ptr ? a->p : nullptr;
        // Sixteen uppercase digits without a 0x prefix. An argument that is not of kind Ptr, or is
        // absent, prints as zeros.
        std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
        Pad(out, Widen(buf), width, left);
        break;
      }
      default:
        // Unknown conversion: keep the text as written.
        out.append(fmt.substr(start, i - start));
        break;
    }
  }
  return out;
}

}  // namespace kbase
