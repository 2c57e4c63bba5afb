/*
 * Checks conversion between wide text and CP949, code page 1252, UTF-16LE and UTF-8, including
 * characters and bytes with no mapping.
 */
#include <gtest/gtest.h>

#include "platform/base/CString.h"
#include "platform/base/codepage.h"

namespace {

TEST(Codepage, Cp949RoundTrip) {
  kbase::SetNarrowCodePage("");
  std::string narrow = kbase::WideToNarrow(L"한글 A1");
  EXPECT_EQ(narrow, std::string("\xC7\xD1\xB1\xDB A1"));
  EXPECT_EQ(kbase::NarrowToWide(narrow), L"한글 A1");
  EXPECT_EQ(CString(narrow.c_str()), L"한글 A1");
}

TEST(Codepage, UnmappableBecomesQuestionMark) {
  kbase::SetNarrowCodePage("");
  kbase::SetNarrowCodePage("1252");
  EXPECT_EQ(kbase::WideToNarrow(L"a한b"), "a?b");
  // The code page is process-wide state, so it is set back before other tests run.
  kbase::SetNarrowCodePage("");
}

TEST(Codepage, BadNarrowBytesDoNotStopConversion) {
  kbase::SetNarrowCodePage("");
  // The literal is split because b is a hex digit and would otherwise be absorbed into the \xFF
  // escape.
  std::wstring w = kbase::NarrowToWide(std::string("a\xFF" "b", 3));
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w.front(), L'a');
  EXPECT_EQ(w.back(), L'b');
}

TEST(Codepage, Utf16SurrogatesAndUtf8) {
  std::wstring w = L"x\U0001F600y";
  auto bytes = kbase::WideToUtf16Le(w);
  // Two bytes each for x and y, plus four for the surrogate pair.
  EXPECT_EQ(bytes.size(), 8u);
  EXPECT_EQ(kbase::Utf16LeToWide(bytes.data(), bytes.size()), w);
  EXPECT_EQ(kbase::Utf8ToWide(kbase::WideToUtf8(w)), w);
  EXPECT_EQ(kbase::WideToUtf8(L"한"), "\xED\x95\x9C");
}

}  // namespace
