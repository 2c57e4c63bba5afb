#pragma once
// Text conversions: UTF-16LE, UTF-8 and the installation's narrow code page, all to and from
// wide strings. The narrow code page is 949 unless KELDRA_CODEPAGE names another (a number
// such as 1252 or 65001, or an iconv name).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kbase {

// The iconv name of the narrow code page in force.
std::string NarrowCodePageName();
// Changes the narrow code page for this process (tests); an empty name restores the default.
void SetNarrowCodePage(const std::string& name);

std::wstring NarrowToWide(std::string_view s);
std::string WideToNarrow(std::wstring_view s);

std::wstring Utf8ToWide(std::string_view s);
std::string WideToUtf8(std::wstring_view s);

// UTF-16 little-endian bytes (no byte-order mark handling) to wide and back.
std::wstring Utf16LeToWide(const std::uint8_t* data, std::size_t bytes);
std::vector<std::uint8_t> WideToUtf16Le(std::wstring_view s);

}  // namespace kbase
