/*
 * Reads two start settings from a small text file, or writes the default text when the file cannot
 * be read. ReadOrvexCfg loads the whole file into a WideStream, whose one read position GetLine
 * and ScanTokenNumber both move forward, so their calls must follow the order of the lines. A
 * setting that is missing or not a number keeps the struct's default.
 */
#include "audioserver/ServerConfig.h"

#include <cwctype>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"

namespace orvex {

namespace {

constexpr std::size_t kLineChars = 8191;

// The file's code units as a stream read in binary mode.
class WideStream {
 public:
  explicit WideStream(const std::vector<std::uint8_t>& bytes) {
    // A last odd byte has no partner and is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      text_.push_back(static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8)));
  }

  // One line (its end included), at most 8191 characters; false at the end of the file.
  bool GetLine() {
    if (pos_ >= text_.size()) return false;
    std::size_t taken = 0;
    while (pos_ < text_.size() && taken < kLineChars) {
      ++taken;
      if (text_[pos_++] == L'\n') break;
    }
    return true;
  }

  // "%s %d": the number of fields read (0..2), -1 when the file ended before the first.
  int ScanTokenNumber(long& number) {
    SkipSpace();
    if (pos_ >= text_.size()) return -1;
    while (pos_ < text_.size() && !std::iswspace(static_cast<wint_t>(text_[pos_]))) ++pos_;
    SkipSpace();
    std::size_t start = pos_;
    bool negative = false;
    if (pos_ < text_.size() && (text_[pos_] == L'-' || text_[pos_] == L'+')) negative = text_[pos_++] == L'-';
    std::size_t digits = pos_;
    long value = 0;
    while (pos_ < text_.size() && text_[pos_] >= L'0' && text_[pos_] <= L'9') {
      // Once the value reaches 100000000, further digits are consumed but not added: 99999999 can
      // still grow to 999999999, which fits a 32-bit long.
      if (value < 100000000) value = value * 10 + (text_[pos_] - L'0');
      ++pos_;
    }
    if (pos_ == digits) {
      // Back before the sign, so a lone '-' stays unread.
      pos_ = start;
      return 1;
    }
    number = negative ? -value : value;
    return 2;
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && std::iswspace(static_cast<wint_t>(text_[pos_]))) ++pos_;
  }
  std::wstring text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::wstring DefaultOrvexCfgText() {
  return L"Orvex_Operation_Mode    1 : Server , 0 : Client\r\n"
         L" Orvex_OperationMode: 1\r\n"
         L"Orvex_Dialog_Enable     1 : Display , 0 : NonDisplay\r\n"
         L" Orvex_OperationMode: 1\r\n";
}

OrvexCfg ReadOrvexCfg(const std::wstring& path) {
  OrvexCfg cfg;
  auto bytes = kfs::ReadAll(path);
  if (!bytes) {
    std::vector<std::uint8_t> text = kbase::WideToUtf16Le(DefaultOrvexCfgText());
    kfs::WriteWholeFile(path, text.data(), text.size());
    cfg.bWritten = true;
    return cfg;
  }
  WideStream in(*bytes);
  if (!in.GetLine()) return cfg;
  long number = 1;
  if (in.ScanTokenNumber(number) == 2 && number == 0) cfg.nOperationMode = 0;
  if (!in.GetLine() || !in.GetLine()) return cfg;
  if (in.ScanTokenNumber(number) == 2 && number != 0) cfg.bDialogFlag = 1;
  return cfg;
}

}  // namespace orvex
