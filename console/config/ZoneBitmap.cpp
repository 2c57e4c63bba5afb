/*
 * Converts a zone set between a comma list and a hexadecimal bitmap, replacing the caller's string
 * in place. Writing sets bits in a byte array, so the list's order and duplicates leave no trace
 * in the text. Reading hands each character pair to ParseHexByte and turns the set bits back into
 * numbers. No state is kept between calls.
 */
#include "console/config/ZoneBitmap.h"

#include <cwctype>

#include "console/config/EventLog.h"

namespace {

constexpr int kMapBytes = 20;
constexpr int kZoneCount = kMapBytes * 8;

// A decimal text-to-integer conversion: leading blanks, an optional sign, then digits up to
// the first other character. Values beyond the zone range are kept out of range.
long long DecimalValue(const CString& piece) {
  const wchar_t* p = piece.GetString();
  while (std::iswspace(static_cast<wint_t>(*p))) ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
  long long v = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    // Digits stop counting once v reaches 160, so "99999" stays at 999: still out of range, and no
    // length of input can overflow.
    if (v < kZoneCount) v = v * 10 + (*p - L'0');
  }
  return negative ? -v : v;
}

}  // namespace

void ZoneListToHex(int count, CString& text) {
  unsigned char map[kMapBytes] = {};
  const std::wstring& s = text.str();
  std::size_t pos = 0;
  for (int n = 0; n < count && !s.empty() && pos <= s.size(); ++n) {
    std::size_t comma = s.find(L',', pos);
    std::size_t end = comma == std::wstring::npos ? s.size() : comma;
    CString piece(s.substr(pos, end - pos));
    pos = end + 1;
    // An empty piece, as in "3,,5", uses up one of count but sets no bit; converted, it would read
    // as zone 0.
    if (!piece.IsEmpty()) {
      long long z = DecimalValue(piece);
      // Zone 9 sets bit 1 of byte 1, so the list "0,9" begins "0102".
      if (z >= 0 && z < kZoneCount) map[z / 8] = static_cast<unsigned char>(map[z / 8] | (1u << (z % 8)));
    }
  }
  CString hex;
  for (unsigned char b : map) hex.AppendFormat(L"%02x", b);
  text = hex;
}

void HexToZoneList(CString& text) {
  if (text.IsEmpty()) return;
  const int pairs = text.GetLength() / 2 < kMapBytes ? text.GetLength() / 2 : kMapBytes;
  CString list;
  for (int k = 0; k < pairs; ++k) {
    char pair[3] = {};
    for (int i = 0; i < 2; ++i) {
      wchar_t c = text[2 * k + i];
      // NUL and non-ASCII characters become '?', which ParseHexByte rejects; a NUL would otherwise
      // end the pair early and pass as valid.
      pair[i] = c > 0 && c < 0x80 ? static_cast<char>(c) : '?';
    }
    int value = ParseHexByte(pair);
    if (value < 0) {
      g_EventLog.LogDebug(L" System : ", L"Zone bitmap \"%s\": byte %d \"%s\" is not hexadecimal, read as no zone",
                          text, k, text.Mid(2 * k, 2));
      continue;
    }
    for (int j = 0; j < 8; ++j) {
      if (value & (1 << j)) {
        if (!list.IsEmpty()) list += L',';
        list.AppendFormat(L"%d", 8 * k + j);
      }
    }
  }
  // ReadEntry relies on the unchanged text to recognise a bitmap without zones.
  if (!list.IsEmpty()) text = list;
}

int ParseHexByte(const char* text) {
  if (!text) return 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  unsigned value = 0;
  for (; *text; ++text) {
    char c = *text;
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return -1;
    value = value * 16 + digit;
  }
  return static_cast<int>(value);
}
