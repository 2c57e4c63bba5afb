#pragma once
// printf-style formatting with the framework's wide rules: %s takes a wide string, %S a narrow
// one (either kind of string is accepted for both and converted as needed), %c a character,
// the integer conversions take any integer (h, l, ll, I64 are accepted), %f/%e/%g a double.
// Arguments are type-checked at compile time instead of passing through C varargs.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class CString;

namespace kbase {

struct FmtArg {
  enum Kind { Signed, Unsigned, Double, WStr, NStr, Ptr } kind;
  union {
    long long i;
    unsigned long long u;
    double d;
    const wchar_t* ws;
    const char* ns;
    const void* p;
  };
  int size = 0;  // byte size of an integer argument, for %x of negative values

  FmtArg(const wchar_t* s) : kind(WStr), ws(s) {}
  FmtArg(wchar_t* s) : kind(WStr), ws(s) {}
  FmtArg(const char* s) : kind(NStr), ns(s) {}
  FmtArg(char* s) : kind(NStr), ns(s) {}
  FmtArg(const std::wstring& s) : kind(WStr), ws(s.c_str()) {}
  FmtArg(const std::string& s) : kind(NStr), ns(s.c_str()) {}
  FmtArg(const CString& s);
  FmtArg(const void* v) : kind(Ptr), p(v) {}
  FmtArg(void* v) : kind(Ptr), p(v) {}
  FmtArg(std::nullptr_t) : kind(Ptr), p(nullptr) {}
  FmtArg(bool b) : kind(Signed), i(b ? 1 : 0), size(sizeof(int)) {}
  template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>)
  FmtArg(T v) {
    using U = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    size = sizeof(U) < sizeof(int) ? static_cast<int>(sizeof(int)) : static_cast<int>(sizeof(U));
    if constexpr (std::is_signed_v<U>) {
      kind = Signed;
      i = static_cast<long long>(static_cast<U>(v));
    } else {
      kind = Unsigned;
      u = static_cast<unsigned long long>(static_cast<U>(v));
    }
  }
  template <class T>
    requires std::is_floating_point_v<T>
  FmtArg(T v) : kind(Double), d(static_cast<double>(v)) {}
};

// Formats with the arguments given; missing arguments print nothing.
std::wstring FormatArgs(std::wstring_view fmt, std::span<const FmtArg> args);

template <class... A>
std::wstring FormatW(std::wstring_view fmt, const A&... a) {
  const FmtArg args[] = {FmtArg(a)..., FmtArg(0)};
  return FormatArgs(fmt, std::span<const FmtArg>(args, sizeof...(A)));
}

}  // namespace kbase
