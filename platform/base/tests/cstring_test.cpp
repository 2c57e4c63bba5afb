/*
 * Pins down the behaviour callers rely on in CString and CStringArray: printf-style formatting
 * with wide-text rules, searching and editing, tokenizing, direct buffer access and bounds checks.
 * Later expectations within a test often depend on the edits made before them, so the order of
 * statements matters.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/base/CArray.h"
#include "platform/base/CString.h"

namespace {

struct FormatCase {
  const wchar_t* expect;
  CString got;
};

TEST(CStringFormat, WideRulesTable) {
  CString name = L"Zone";
  std::string narrow = "abc";
  // In these wide formats %s takes wide text and %S narrow text. The rows also fix the edge cases:
  // a missing argument prints nothing, a null string prints (null), and the conversion, not the
  // argument's type, decides the sign, so 0xFFFFFFFFu under %d gives -1.
  const FormatCase cases[] = {
      {L"Zone 7", kbase::FormatW(L"%s %d", name, 7)},
      {L"abc|Zone", kbase::FormatW(L"%S|%s", narrow.c_str(), name.GetString())},
      {L"07:05:00", kbase::FormatW(L"%02d:%02d:%02d", 7, 5, 0)},
      {L"ff|FFFFFFFF|1f", kbase::FormatW(L"%x|%X|%02x", 255, -1, 31)},
      {L"-12.34db", kbase::FormatW(L"-%.02fdb", 12.34f)},
      {L"100%", kbase::FormatW(L"%d%%", 100)},
      {L"[  ab][ab  ]", kbase::FormatW(L"[%4s][%-4s]", L"ab", L"ab")},
      {L"x", kbase::FormatW(L"%c", L'x')},
      {L"4294967295", kbase::FormatW(L"%u", 0xFFFFFFFFu)},
      {L"-1", kbase::FormatW(L"%d", 0xFFFFFFFFu)},
      {L"123456789012", kbase::FormatW(L"%I64d", 123456789012LL)},
      {L"debug_20261217.log", kbase::FormatW(L"%sdebug_%04d%02d%02d.log", L"", 2026, 12, 17)},
      {L"a", kbase::FormatW(L"%s%s", L"a")},  // a missing argument prints nothing
      {L"he", kbase::FormatW(L"%.2s", L"hello")},
      {L"-2147483648|-9223372036854775808|0", kbase::FormatW(L"%d|%I64d|%i", INT_MIN, LLONG_MIN, 0)},
      {L"17|1f|1F|-1|255|65535", kbase::FormatW(L"%o|%x|%X|%hhd|%hhu|%hu", 15, 31, 31, -1, -1, -1)},
      {L"Zone 12 STEP 3 (null)", kbase::FormatW(L"Zone %d STEP %u %s", 12, 3u, static_cast<const wchar_t*>(nullptr))},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expect);
}

TEST(CStringFormat, HangulAndMembers) {
  CString s;
  s.Format(L"%s=%d", L"한글", 3);
  EXPECT_EQ(s, L"한글=3");
  s.AppendFormat(L",%d", 4);
  EXPECT_EQ(s, L"한글=3,4");
}

TEST(CString, PiecesAndSearch) {
  CString s = L"  Hello, World  ";
  s.Trim();
  EXPECT_EQ(s, L"Hello, World");
  EXPECT_EQ(s.Left(5), L"Hello");
  EXPECT_EQ(s.Right(5), L"World");
  // Indexes count from the trimmed text, where the comma is at 5 and W at 7.
  EXPECT_EQ(s.Mid(7), L"World");
  EXPECT_EQ(s.Mid(7, 2), L"Wo");
  EXPECT_EQ(s.Mid(100), L"");
  EXPECT_EQ(s.Left(100), s);
  EXPECT_EQ(s.Find(L','), 5);
  EXPECT_EQ(s.Find(L"World"), 7);
  EXPECT_EQ(s.Find(L'z'), -1);
  EXPECT_EQ(s.ReverseFind(L'o'), 8);
  EXPECT_EQ(s.CompareNoCase(L"hello, world"), 0);
  EXPECT_NE(s.Compare(L"hello, world"), 0);
  // Replace edits in place and returns the number of replacements; the Delete, Insert and Remove
  // checks below build on this changed string.
  EXPECT_EQ(s.Replace(L"o", L"0"), 2);
  EXPECT_EQ(s, L"Hell0, W0rld");
  s.Delete(0, 4);
  EXPECT_EQ(s, L"0, W0rld");
  s.Insert(0, L"ab");
  EXPECT_EQ(s, L"ab0, W0rld");
  EXPECT_EQ(s.Remove(L'0'), 2);
  EXPECT_EQ(s.MakeUpper(), L"AB, WRLD");
}

TEST(CString, TokenizeCommaList) {
  CString list = L"1,3,,17";
  std::vector<std::wstring> got;
  int pos = 0;
  // The position turns -1 only on the call that finds no further token, so 17 is still stored
  // before the loop ends. The empty field between the two commas yields no token.
  for (CString t = list.Tokenize(L",", pos); pos != -1; t = list.Tokenize(L",", pos)) got.push_back(t.str());
  EXPECT_EQ(got, (std::vector<std::wstring>{L"1", L"3", L"17"}));
}

TEST(CString, BufferRoundTrip) {
  CString s;
  wchar_t* b = s.GetBuffer(16);
  wcscpy(b, L"abc");
  // The text was written behind the string's back, so its length is taken again from the
  // terminator here.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s, L"abc");
}

TEST(CArray, AddInsertRemoveAndBounds) {
  CStringArray a;
  a.Add(L"b");
  a.InsertAt(0, L"a");
  a.Add(L"c");
  // The array is a, b, c at this point, since InsertAt put a in front of b.
  a.RemoveAt(1);
  ASSERT_EQ(a.GetSize(), 2);
  EXPECT_EQ(a[0], L"a");
  EXPECT_EQ(a[1], L"c");
  EXPECT_THROW(a.GetAt(2), std::out_of_range);
  // A negative index throws as well, rather than wrapping to a huge unsigned one.
  EXPECT_THROW(a.GetAt(-1), std::out_of_range);
}

}  // namespace
