/*
 * Fixes the widths of the platform's integer names and packs or unpacks small fields in them. LONG
 * and DWORD stay 32 bits even where the native long is 64, while the message parameter types are
 * as wide as a pointer. The packing helpers mask each part first, so an out-of-range or negative
 * argument can't spill into its neighbour.
 */
#pragma once
// The fixed-width names the programs are written with.
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;
using WCHAR = wchar_t;
using TCHAR = wchar_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque window handle; the window layer gives it meaning.
struct HWND__;
using HWND = HWND__*;

// Red sits in the lowest byte: RGB(255, 128, 0) gives 0x000080FF.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr WORD MAKEWORD(int lo, int hi) { return static_cast<WORD>((lo & 0xFF) | ((hi & 0xFF) << 8)); }
constexpr DWORD MAKELONG(int lo, int hi) { return static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
// The result is unsigned: a packed -1 comes back as 65535, so signed coordinates need a cast to a
// 16-bit signed type.
constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(std::uintptr_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }

constexpr int MAX_PATH = 260;

// The framework's opaque iteration position (GetStartPosition / GetNext... pairs).
struct POSITION__;
using POSITION = POSITION__*;

// Local date and time as the programs keep it.
struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  // Stands between month and day, which matters to positional initializers, and takes part in
  // operator==.
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
  bool operator==(const SYSTEMTIME&) const = default;
};
using _SYSTEMTIME = SYSTEMTIME;
