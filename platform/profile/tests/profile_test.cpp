/*
 * Drives the private-profile calls and ProfileRewrite against real files in a temporary folder,
 * comparing what the readers answer and which bytes end up on disk. A test plants a file raw with
 * ktest::WriteFile or through the write calls, then reads it back with the fixture's helpers,
 * often in another letter case. Raw writes bypass the profile code, so they also play the part of
 * an outside program and test whether cached content is noticed as stale. The last tests add
 * threads and forked children, where the order of joins, pipe messages and waits decides what each
 * side may already have seen.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "platform/base/codepage.h"
#include "platform/fs/fs.h"
#include "platform/profile/profile.h"
#include "platform/testkit/testkit.h"

namespace {

namespace stdfs = std::filesystem;

std::wstring W(const std::string& utf8) { return kbase::Utf8ToWide(utf8); }

// The text in the installation's narrow code page (949).
std::string Cp949(const std::string& utf8) { return kbase::WideToNarrow(W(utf8)); }

// Each test gets its own fixture object and so its own folder, which lets tests reuse plain names
// such as a.ini.
class Profile : public ::testing::Test {
 protected:
  // The code page and the profile cache live outside the fixture, so both are reset here;
  // otherwise what one test left behind could answer in the next.
  void SetUp() override {
    kbase::SetNarrowCodePage("");
    kprofile::FlushCache();
  }
  // A path the programs' way: '\' separators.
  std::wstring P(const std::string& rel) { return W(dir.str()) + L"\\" + W(rel); }
  // Returns exactly as many characters as the call reported, not the text up to a NUL. As the
  // buffer starts out full of '#', a count that is too high shows up in the comparison instead of
  // passing unseen. With size 5 and the value 0123456789 the call reports 4 and the result is
  // 0123.
  std::wstring Str(const wchar_t* sec, const wchar_t* key, const wchar_t* def, const std::wstring& file,
                   DWORD size = 1024, DWORD* ret = nullptr) {
    std::vector<wchar_t> buf(size + 1, L'#');
    DWORD n = GetPrivateProfileStringW(sec, key, def, buf.data(), size, file.c_str());
    if (ret) *ret = n;
    return std::wstring(buf.data(), n);
  }
  // A double-NUL list up to its two NULs, NULs shown as '|'.
  std::wstring List(const wchar_t* sec, const std::wstring& file, DWORD size = 1024, bool sectionList = false) {
    // The '#' filler stands in for NUL-free leftovers: a list lacking its two closing NULs runs on
    // to the full size and fails the comparison.
    std::vector<wchar_t> buf(size, L'#');
    if (sectionList) GetPrivateProfileSectionW(sec, buf.data(), size, file.c_str());
    else GetPrivateProfileStringW(sec, nullptr, L"", buf.data(), size, file.c_str());
    std::wstring s;
    for (DWORD i = 0; i < size; ++i) {
      s += buf[i] ? buf[i] : L'|';
      // For A, NUL, B, NUL, NUL the first NUL is followed by B, so the loop goes on; the second is
      // followed by a NUL, and A|B|| is returned. An empty list of two NULs gives ||.
      if (buf[i] == L'\0' && i + 1 < size && buf[i + 1] == L'\0') return s + L'|';
    }
    return s;
  }
  std::string Bytes(const std::string& rel) { return ktest::ReadFile(dir / rel); }

  ktest::TempDir dir;
};

// One text with the awkward cases together: blanks around a key and its value, closed and unclosed
// quotes, an empty value, a key repeated in another case, a line without '=', and an indented
// header with blanks inside the brackets. The last two lines end in a bare line feed, the others
// in CR LF.
constexpr const char* kSample =
    "; 설정 파일\r\n"
    "[Zone 1]\r\n"
    "Name = 한글 이름 \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "NoEquals\r\n"
    "\r\n"
    "[한글]\r\n"
    "이름=값\r\n"
    "  [ ETC ]  \n"
    "Lan=KOR\n";

// The same text goes to disk in three encodings and must give identical answers, so the
// expectations are written once and the encoding's name is added to any failure.
TEST_F(Profile, ReadsEveryEncodingAlike) {
  struct Enc {
    const char* name;
    std::string bytes;
  } encs[] = {
      {"utf16", ktest::Utf16Le(kSample)},
      {"cp949", Cp949(kSample)},
      {"utf8", std::string("\xEF\xBB\xBF") + kSample},
  };
  // Names match in any case. Blanks around a value go, but those inside a closed pair of quotes
  // stay, and a lone quote is kept as text. An empty value is returned as empty, not as the
  // default, while a line without '=' counts as no key. The default itself loses its trailing
  // blanks, and a null default reads as empty.
  struct Read {
    const wchar_t *sec, *key, *def, *want;
  } reads[] = {
      {L"zone 1", L"NAME", L"d", L"한글 이름"},
      {L"ZONE 1", L"quoted", L"d", L"  padded  "},
      {L"Zone 1", L"Half", L"d", L"\"open"},
      {L"Zone 1", L"Empty", L"d", L""},
      {L"Zone 1", L"DUP", L"d", L"first"},
      {L"Zone 1", L"NoEquals", L"d", L"d"},
      {L"Zone 1", L"Missing", L"def  ", L"def"},
      {L"Zone 2", L"Name", L"d", L"d"},
      {L"한글", L"이름", L"", L"값"},
      {L"etc", L"LAN", L"", L"KOR"},
      {L"Zone 1", L"Missing", nullptr, L""},
  };
  for (auto& e : encs) {
    ktest::WriteFile(dir / e.name, e.bytes);
    for (auto& r : reads) EXPECT_EQ(Str(r.sec, r.key, r.def, P(e.name)), r.want) << e.name << " " << r.key;
    // The header written with inner blanks is listed as ETC, in the file's own letter case.
    EXPECT_EQ(List(nullptr, P(e.name)), L"Zone 1|한글|ETC||") << e.name;
    // The key list names Dup once, although the file holds it twice, and leaves NoEquals out.
    EXPECT_EQ(List(L"zone 1", P(e.name)), L"Name|Quoted|Half|Empty|Dup||") << e.name;
    // Unlike the key list, the section's lines include both spellings of the repeated key, and
    // quotes stay on the values. Blanks around '=' are gone.
    EXPECT_EQ(List(L"Zone 1", P(e.name), 1024, true),
              L"Name=한글 이름|Quoted=\"  padded  \"|Half=\"open|Empty=|Dup=first|dup=second||")
        << e.name;
  }
  // A missing file acts as an empty one: the default comes back, and the section list is just its
  // two NULs.
  EXPECT_EQ(Str(L"Zone 1", L"Name", L"gone", P("missing.ini")), L"gone");
  EXPECT_EQ(List(nullptr, P("missing.ini")), L"||");
}

TEST_F(Profile, ValuesAndListsAreCutToTheBuffer) {
  ktest::WriteFile(dir / "a.ini", ktest::Utf16Le("[S]\r\nK=0123456789\r\nLong=" + std::string(2000, 'x') +
                                                 "\r\n[Second]\r\nA=1\r\n"));
  // The size includes the closing NUL. Size 5 therefore leaves four digits, 11 holds all ten, and
  // 1 has room for the NUL alone. The returned count leaves that NUL out.
  struct Cut {
    DWORD size;
    const wchar_t* want;
  } cuts[] = {{5, L"0123"}, {11, L"0123456789"}, {2, L"0"}, {1, L""}};
  for (auto& c : cuts) {
    DWORD n = 99;
    EXPECT_EQ(Str(L"S", L"K", L"", P("a.ini"), c.size, &n), c.want) << c.size;
    EXPECT_EQ(n, std::wcslen(c.want));
  }
  // A default is cut by the same rule as a stored value: size 4 leaves three letters.
  EXPECT_EQ(Str(L"S", L"none", L"defaultvalue", P("a.ini"), 4), L"def");
  EXPECT_EQ(Str(L"S", L"Long", L"", P("a.ini")).size(), 1023u);

  // Lists: whole when they fit; else cut, ended by two NULs, returning size - 2.
  EXPECT_EQ(List(nullptr, P("a.ini"), 11), L"S|Second||");
  EXPECT_EQ(List(nullptr, P("a.ini"), 6), L"S|Se||");
  std::vector<wchar_t> buf(6, L'#');
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"", buf.data(), 6, P("a.ini").c_str()), 4u);
  EXPECT_EQ(GetPrivateProfileSectionW(L"S", buf.data(), 6, P("a.ini").c_str()), 4u);
  // Both strings are built with an explicit length of 6; built from a plain literal, the wanted
  // one would end at its first NUL and the check of the closing pair would be lost.
  EXPECT_EQ(std::wstring(buf.data(), 6), std::wstring(L"K=01\0\0", 6));
  // A null buffer yields 0 even when a size above zero is passed with it.
  EXPECT_EQ(GetPrivateProfileStringW(L"S", L"K", L"", nullptr, 10, P("a.ini").c_str()), 0u);
}

// Parsing takes an optional sign and then decimal digits up to the first other character: 12abc
// gives 12, 0x1F stops at the x and gives 0, and "- 3" gives 0 because a blank follows the sign.
// Quotes are taken off first. A key that exists but holds no number gives 0, not the default of
// 99.
TEST_F(Profile, IntegersParseLikeThePlatform) {
  struct Num {
    const char* text;
    int want;
  } nums[] = {{"42", 42},   {"-5", -5},    {"+7", 7},   {"007", 7},  {"-0012x", -12}, {"12abc", 12},
              {"abc", 0},   {"", 0},       {"\"15\"", 15}, {" 9 ", 9}, {"- 3", 0},      {"3 4", 3},
              {"2147483647", 2147483647}, {"0x1F", 0}};
  std::string text = "[N]\r\n";
  // The entries become K0, K1 and so on, in table order; the loop below asks for them as k0, k1 to
  // cover case at the same time.
  for (std::size_t i = 0; i < std::size(nums); ++i) text.append("K").append(std::to_string(i)).append("=").append(nums[i].text).append("\r\n");
  ktest::WriteFile(dir / "n.ini", ktest::Utf16Le(text));
  for (std::size_t i = 0; i < std::size(nums); ++i) {
    std::wstring key = L"k" + std::to_wstring(i);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(L"n", key.c_str(), 99, P("n.ini").c_str())), nums[i].want)
        << nums[i].text;
  }
  // The function returns an unsigned type, so a negative default comes back as the same bits: -3
  // reads as 4294967293.
  EXPECT_EQ(GetPrivateProfileIntW(L"N", L"missing", -3, P("n.ini").c_str()), static_cast<UINT>(-3));
  EXPECT_EQ(GetPrivateProfileIntW(L"Other", L"K0", 8, P("n.ini").c_str()), 8u);
  EXPECT_EQ(GetPrivateProfileIntW(L"N", L"K0", 8, P("none.ini").c_str()), 8u);
}

TEST_F(Profile, NewFilesAreUtf16AndWritesAppendInOrder) {
  // The path says INI while the folder made on the next line is ini, so the new file has to land
  // in the existing folder.
  auto f = P("INI\\New.QXF");
  stdfs::create_directories(dir / "ini");
  ASSERT_TRUE(WritePrivateProfileStringW(L"Sec", L"Key", L"Val", f.c_str()));
  // The byte-order mark is added by hand here, with an explicit length, so the test pins the exact
  // first two bytes of a new file.
  EXPECT_EQ(Bytes("ini/New.QXF"), std::string("\xFF\xFE", 2) + ktest::Utf16Le("[Sec]\r\nKey=Val\r\n", false));

  // K3 is written after section New exists, yet it belongs at the end of Sec. Replacing KEY keeps
  // both its place and the spelling Key from the first write.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Sec", L"K2", L"V2", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"New", L"A", L"한", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"SEC", L"K3", L"V3", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"sec", L"KEY", L"X", f.c_str()));  // replaced in place
  EXPECT_EQ(Bytes("ini/New.QXF"), ktest::Utf16Le("[Sec]\r\nKey=X\r\nK2=V2\r\nK3=V3\r\n[New]\r\nA=한\r\n"));
  EXPECT_EQ(stdfs::directory_iterator(dir / "ini")->path().filename(), "New.QXF");
  // One entry in the folder means that the writes left no helper file behind and did not create a
  // second file under another spelling.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir / "ini"), stdfs::directory_iterator()), 1);
}

TEST_F(Profile, ExistingFilesKeepEncodingCommentsAndLayout) {
  // The new key z must follow the last item of A, ahead of the blank line and the comment that
  // lead into B. The spacing of "x = 1" and the lower-case y stay as they were; just the value 2
  // becomes 3.
  const std::string text = "; top\r\n[A]\r\nx = 1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n";
  const std::string after = "; top\r\n[A]\r\nx = 1\r\nz=한글\r\n\r\n; about B\r\n[B]\r\ny=3\r\n";
  struct Enc {
    const char* name;
    std::string before, want;
  } encs[] = {
      {"narrow.ini", Cp949(text), Cp949(after)},
      {"utf8.ini", "\xEF\xBB\xBF" + text, "\xEF\xBB\xBF" + after},
      {"utf16.ini", ktest::Utf16Le(text), ktest::Utf16Le(after)},
      // What the programs make before writing a whole file: the mark alone.
      {"bom.ini", "\xFF\xFE", ktest::Utf16Le("[a]\r\nz=한글\r\n[B]\r\nY=3\r\n")},
  };
  for (auto& e : encs) {
    ktest::WriteFile(dir / e.name, e.before);
    // In the three files with text, the lower-case a finds section A. In the file with the mark
    // alone there is nothing to find, so the header and key take the spelling passed here.
    ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"z", L"한글", P(e.name).c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"B", L"Y", L"3", P(e.name).c_str()));
    EXPECT_EQ(Bytes(e.name), e.want) << e.name;
  }
}

TEST_F(Profile, EmptiedSectionsStayDeletedOnesGo) {
  auto f = P("s.ini");
  ktest::WriteFile(dir / "s.ini", ktest::Utf16Le("[A]\r\nk=1\r\nj=2\r\n[B]\r\nk=2\r\n[C]\r\nk=3\r\n"));
  // An empty list removes B's keys but leaves its header, so B is still listed while a read of k
  // in it falls back to the default.
  ASSERT_TRUE(WritePrivateProfileSectionW(L"b", L"", f.c_str()));
  EXPECT_EQ(List(nullptr, f), L"A|B|C||");
  EXPECT_EQ(Str(L"B", L"k", L"def", f), L"def");
  EXPECT_EQ(List(L"B", f, 1024, true), L"||");

  ASSERT_TRUE(WritePrivateProfileStringW(L"c", nullptr, nullptr, f.c_str()));  // null key: the section goes
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"K", nullptr, f.c_str()));     // null value: the key goes
  EXPECT_EQ(List(nullptr, f), L"A|B||");
  EXPECT_EQ(Str(L"C", L"k", L"def", f), L"def");
  // The exact bytes show that C's header went along with its keys, that A lost k alone, and that
  // no blank lines were left in their place.
  EXPECT_EQ(Bytes("s.ini"), ktest::Utf16Le("[A]\r\nj=2\r\n[B]\r\n"));

  // The items are separated by NULs and the list needs two at its end; the literal spells out one
  // and the compiler adds the other. The line "y = 2" is stored with its blanks, and the read of Y
  // below still finds it.
  ASSERT_TRUE(WritePrivateProfileSectionW(L"A", L"x=1\0y = 2\0", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileSectionW(L"D", nullptr, f.c_str()));  // a missing section is made, empty
  EXPECT_EQ(Bytes("s.ini"), ktest::Utf16Le("[A]\r\nx=1\r\ny = 2\r\n[B]\r\n[D]\r\n"));
  EXPECT_EQ(Str(L"A", L"Y", L"", f), L"2");

  // Deleting what is not there changes nothing and makes no file.
  auto stamp = stdfs::last_write_time(dir / "s.ini");
  EXPECT_TRUE(WritePrivateProfileStringW(L"Z", nullptr, nullptr, f.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"zz", nullptr, f.c_str()));
  // An unchanged time tells that the two deletes did not write the file again with the same
  // content.
  EXPECT_EQ(stdfs::last_write_time(dir / "s.ini"), stamp);
  EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"k", nullptr, P("none.ini").c_str()));
  EXPECT_FALSE(stdfs::exists(dir / "none.ini"));
}

TEST_F(Profile, ManyNamesOfEveryCaseFindTheFirstLiveItem) {
  // Enough sections and keys that the name tables grow several times; names in letters of
  // every folded kind; a second section and a second key of each name in another case.
  std::string text;
  // Values are the section number times 100 plus the key number. With 40 keys a section no two are
  // alike, so a lookup that lands in the wrong place cannot pass by chance: section 5, key 1 holds
  // 501.
  for (int s = 0; s < 300; ++s) {
    text += "[Sché Ωδ " + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 40; ++k) text += "Ключ" + std::to_string(k) + "=" + std::to_string(s * 100 + k) + "\r\n";
    // Differs from the section's first key in letter case alone, so it stays hidden until that
    // first key is deleted.
    text += "КЛЮЧ0=second\r\n";
  }
  // A second section whose name folds to that of section 7. Its value must not show while the
  // first one stands, nor after the name is deleted.
  text += "[SCHÉ ΩΔ 7]\r\nКлюч0=later section\r\n";
  ktest::WriteFile(dir / "big.ini", ktest::Utf16Le(text));
  auto f = P("big.ini");
  // The strides of 7 and 3 take a sample across the whole file, section 7 with key 0 included,
  // where 700 must win over both later duplicates.
  for (int s = 0; s < 300; s += 7)
    for (int k = 0; k < 40; k += 3) {
      std::wstring sec = L"SCHÉ ωΔ " + std::to_wstring(s), key = L"КЛЮЧ" + std::to_wstring(k);
      ASSERT_EQ(Str(sec.c_str(), key.c_str(), L"", f), std::to_wstring(s * 100 + k)) << s << " " << k;
    }
  EXPECT_EQ(Str(L"sche ωδ 7", L"Ключ0", L"none", f), L"none");  // é and e are other letters
  // Sections run from 0 to 299, so this asks for one past the last.
  EXPECT_EQ(Str(L"Sché Ωδ 300", L"Ключ0", L"none", f), L"none");

  // Deleting the first key answers with the second; deleting a section takes every section of
  // the name, so that no hidden one answers in its place.
  ASSERT_TRUE(WritePrivateProfileStringW(L"sché ωδ 5", L"ключ0", nullptr, f.c_str()));
  EXPECT_EQ(Str(L"Sché Ωδ 5", L"Ключ0", L"", f), L"second");
  EXPECT_EQ(Str(L"Sché Ωδ 5", L"Ключ1", L"", f), L"501");
  ASSERT_TRUE(WritePrivateProfileStringW(L"sché ωδ 7", nullptr, nullptr, f.c_str()));
  EXPECT_EQ(Str(L"Sché Ωδ 7", L"Ключ0", L"none", f), L"none");
  EXPECT_EQ(Str(L"Sché Ωδ 7", L"Ключ1", L"none", f), L"none");
  // The neighbour still answers, so removing section 7 left the lookup of the sections after it
  // intact.
  EXPECT_EQ(Str(L"Sché Ωδ 8", L"Ключ1", L"", f), L"801");
  // Making the section again brings back none of the old keys: key 0 still reads as missing on the
  // next line.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Sché Ωδ 7", L"Ключ1", L"new", f.c_str()));
  EXPECT_EQ(Str(L"Sché Ωδ 7", L"Ключ0", L"none", f), L"none");
  // New names go in beside the old ones and answer in any case.
  kprofile::ProfileRewrite more(f.c_str(), kprofile::ProfileRewrite::Start::Existing);
  // All fifty keys are queued on one rewrite and reach the file with the single Commit below.
  for (int k = 0; k < 50; ++k) {
    std::wstring key = L"Új" + std::to_wstring(k);
    more.WriteString(L"Sché Ωδ 9", key.c_str(), key.c_str());
  }
  ASSERT_TRUE(more.Commit());
  EXPECT_EQ(Str(L"SCHÉ ΩΔ 9", L"úJ49", L"", f), L"Új49");
  // An old key of the same section, 9 * 100 + 39, still answers after the new ones joined it.
  EXPECT_EQ(Str(L"SCHÉ ΩΔ 9", L"ключ39", L"", f), L"939");
}

TEST_F(Profile, WritesToAMissingFolderFailAndMakeNothing) {
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"K", L"V", P("NoFolder\\a.ini").c_str()));
  EXPECT_FALSE(WritePrivateProfileSectionW(L"S", L"", P("NoFolder\\a.ini").c_str()));
  // WriteString reports nothing by itself here; the missing folder comes to light as the result of
  // Commit.
  kprofile::ProfileRewrite rw(P("NoFolder\\a.ini").c_str());
  rw.WriteString(L"S", L"K", L"V");
  EXPECT_FALSE(rw.Commit());
  EXPECT_FALSE(stdfs::exists(dir / "NoFolder"));
  EXPECT_TRUE(stdfs::is_empty(dir.path()));
}

TEST_F(Profile, PathsResolveWithoutRegardToCaseAndChangesFromOutsideAreSeen) {
  ktest::WriteFile(dir / "ini/system_cfg.qxf", ktest::Utf16Le("[NETWORK]\r\nIP=1.2.3.4\r\n"));
  auto f = P("INI\\System_Cfg.QXF");
  EXPECT_EQ(Str(L"network", L"ip", L"", f), L"1.2.3.4");
  // The write has to follow the same case-blind lookup as the read; otherwise a second file would
  // appear beside the first, which the count of one below rules out.
  ASSERT_TRUE(WritePrivateProfileStringW(L"NETWORK", L"Port", L"5000", f.c_str()));
  EXPECT_EQ(Bytes("ini/system_cfg.qxf"), ktest::Utf16Le("[NETWORK]\r\nIP=1.2.3.4\r\nPort=5000\r\n"));
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir / "ini"), stdfs::directory_iterator()), 1);

  // Changed by someone else, the next read sees it: written in place, moved away and replaced
  // by a file of the same size, edited in place to the same size, removed. The pauses let the
  // file's change time age, so that the reads rely on the descriptor the cache holds.
  auto settled = [&](const char* ip) {
    ktest::WriteFile(dir / "ini/system_cfg.qxf", ktest::Utf16Le(std::string("[NETWORK]\r\nIP=") + ip + "\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(Str(L"network", L"ip", L"", f), W(ip));
    EXPECT_EQ(Str(L"network", L"ip", L"", f), W(ip));
  };
  settled("10.0.0.1");
  // Port was added through the API earlier, and the outside write left it out, so an answer of
  // 5000 would come from stale content.
  EXPECT_EQ(Str(L"network", L"port", L"none", f), L"none");
  ASSERT_TRUE(MoveFileW(f.c_str(), P("ini\\old.qxf").c_str()));
  // A different file now stands at the old path, while the one read before lives on as old.qxf.
  // Something that kept following the moved file would answer 10.0.0.1.
  ktest::WriteFile(dir / "ini/system_cfg.qxf", ktest::Utf16Le("[NETWORK]\r\nIP=10.0.0.2\r\n"));
  EXPECT_EQ(Str(L"network", L"ip", L"", f), L"10.0.0.2");
  settled("10.0.0.3");
  ktest::WriteFile(dir / "ini/system_cfg.qxf", ktest::Utf16Le("[NETWORK]\r\nIP=10.0.0.4\r\n"));
  EXPECT_EQ(Str(L"network", L"ip", L"", f), L"10.0.0.4");
  stdfs::remove(dir / "ini/system_cfg.qxf");
  EXPECT_EQ(Str(L"network", L"ip", L"gone", f), L"gone");
}

TEST_F(Profile, AMissingFileIsSeenAsSoonAsItAppears) {
  // Each way a file can come to stand at a path that had none, right after reads that found
  // nothing; no pause, so the reads cannot rely on time passing.
  struct Way {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the folder they act
    // on is passed in.
    void (*make)(const stdfs::path& root);
  } ways[] = {
      {"written", [](const stdfs::path& r) { ktest::WriteFile(r / "INI/Zone_Cfg.QXF", ktest::Utf16Le("[Z]\r\nK=1\r\n")); }},
      {"another case", [](const stdfs::path& r) { ktest::WriteFile(r / "INI/zone_cfg.qxf", ktest::Utf16Le("[Z]\r\nK=1\r\n")); }},
      {"moved in",
       [](const stdfs::path& r) {
         ktest::WriteFile(r / "elsewhere", ktest::Utf16Le("[Z]\r\nK=1\r\n"));
         stdfs::rename(r / "elsewhere", r / "INI/ZONE_CFG.QXF");
       }},
      {"folder replaced",
       [](const stdfs::path& r) {
         // INI moves away with Other.QXF in it, and WriteFile makes a fresh folder of the same
         // name. Whatever was learned about the old directory no longer describes the path.
         stdfs::rename(r / "INI", r / "INI.old");
         ktest::WriteFile(r / "INI/Zone_Cfg.QXF", ktest::Utf16Le("[Z]\r\nK=1\r\n"));
       }},
      {"parent folder replaced",
       [](const stdfs::path& r) {
         // Here the change happens one level higher: the whole root is moved and built again, so
         // watching just the file's own folder would miss it.
         stdfs::rename(r, stdfs::path(r.string() + ".old"));
         ktest::WriteFile(r / "INI/Zone_Cfg.QXF", ktest::Utf16Le("[Z]\r\nK=1\r\n"));
       }},
      {"folder of another case",
       [](const stdfs::path& r) {
         // The new folder is spelled ini while the path asked for says INI, so the folder has to
         // be looked up again without regard to case.
         stdfs::rename(r / "INI", r / "INI.old");
         ktest::WriteFile(r / "ini/Zone_Cfg.QXF", ktest::Utf16Le("[Z]\r\nK=1\r\n"));
       }},
  };
  for (auto& way : ways) {
    // Each way works in a root of its own, so files and folders left by one cannot help or hinder
    // the next.
    stdfs::path root = dir / way.name;
    stdfs::create_directories(root / "INI");
    ktest::WriteFile(root / "INI/Other.QXF", ktest::Utf16Le("[Z]\r\nK=0\r\n"));
    auto f = P(std::string(way.name) + "\\INI\\Zone_Cfg.QXF");
    // Asking twice lets the second read be answered from a remembered miss, which is the state the
    // later steps have to break.
    EXPECT_EQ(Str(L"Z", L"K", L"none", f), L"none") << way.name;
    EXPECT_EQ(Str(L"Z", L"K", L"none", f), L"none") << way.name;
    // A file of another name coming in leaves the path missing.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Z", L"K", L"2", P(std::string(way.name) + "\\INI\\Other.QXF").c_str()));
    EXPECT_EQ(Str(L"Z", L"K", L"none", f), L"none") << way.name;
    way.make(root);
    EXPECT_EQ(Str(L"Z", L"K", L"none", f), L"1") << way.name;
  }
}

TEST_F(Profile, RewriteCommitsOnceOrLeavesTheFileAlone) {
  auto f = P("week.ini");
  const std::string old = Cp949("[Keep]\r\na=1\r\n");
  ktest::WriteFile(dir / "week.ini", old);
  {
    // Without a Commit the queued changes end with the object, and the bytes below are still the
    // narrow-coded original.
    kprofile::ProfileRewrite rw(f.c_str());
    rw.WriteString(L"X", L"k", L"v");
    rw.WriteSection(L"Y", L"");
  }  // abandoned
  EXPECT_EQ(Bytes("week.ini"), old);

  {
    // Start::Existing lays the queued changes over the file's content; the default start used
    // further down begins from nothing.
    kprofile::ProfileRewrite rw(f.c_str(), kprofile::ProfileRewrite::Start::Existing);
    rw.WriteString(L"New", L"b", L"2");
    rw.WriteString(L"keep", L"A", L"한");
    // Written by someone else before the commit: kept, as the rewrite starts from the file at commit.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Keep", L"c", L"3", f.c_str()));
    // The direct write kept the narrow encoding and shows neither queued change, so the rewrite
    // has not touched the file yet.
    EXPECT_EQ(Bytes("week.ini"), Cp949("[Keep]\r\na=1\r\nc=3\r\n"));
    ASSERT_TRUE(rw.Commit());
  }
  // Commit turned the narrow file into UTF-16. The queued a replaced the old value in place, c=3
  // from the direct write survived, and New went to the end.
  EXPECT_EQ(Bytes("week.ini"), ktest::Utf16Le("[Keep]\r\na=한\r\nc=3\r\n[New]\r\nb=2\r\n"));

  kprofile::ProfileRewrite rw(f.c_str());
  for (int d = 1; d <= 2; ++d) {
    std::wstring sec = L"Day " + std::to_wstring(d);
    rw.WriteSection(sec.c_str(), L"");
    rw.WriteString(sec.c_str(), L"Count", L"1");
    rw.WriteString(sec.c_str(), L"0", L"C:\\a b.mp3");
  }
  // Deletes act on what is queued so far: Day 1 loses the Count it was just given, and Day 3 is
  // made and dropped again, so it does not appear in the result.
  rw.WriteString(L"Day 1", L"Count", nullptr);
  rw.WriteString(L"Day 3", L"x", L"y");
  rw.WriteString(L"Day 3", nullptr, nullptr);
  EXPECT_EQ(Str(L"Keep", L"a", L"", f), L"한");  // nothing visible before the commit
  ASSERT_TRUE(rw.Commit());
  EXPECT_EQ(Bytes("week.ini"), ktest::Utf16Le("[Day 1]\r\n0=C:\\a b.mp3\r\n[Day 2]\r\nCount=1\r\n0=C:\\a b.mp3\r\n"));
  // The rewrite started empty, so sections it did not mention are gone after the commit.
  EXPECT_EQ(Str(L"Keep", L"a", L"gone", f), L"gone");
  EXPECT_EQ(Str(L"day 2", L"count", L"", f), L"1");
}

TEST_F(Profile, ARewriteToTheSameBytesLeavesTheFileAlone) {
  auto f = P("same.ini");
  // The inode tells a file that was left alone from one that was replaced: equal after a commit of
  // the same bytes, different after a commit of others.
  auto inode = [&](const char* name) {
    struct stat st {};
    ::stat((dir / name).c_str(), &st);
    return st.st_ino;
  };
  // The rewrite returned here lasts until the end of the calling statement, so a line that just
  // asks SameAs drops it without a commit.
  auto rewrite = [&](const wchar_t* value, kprofile::ProfileRewrite::Start start = kprofile::ProfileRewrite::Start::Empty) {
    auto rw = std::make_unique<kprofile::ProfileRewrite>(f.c_str(), start);
    rw->WriteString(L"S", L"K", value);
    return rw;
  };
  ASSERT_TRUE(rewrite(L"1")->Commit());
  const auto first = inode("same.ini");
  const std::string bytes = Bytes("same.ini");
  EXPECT_TRUE(rewrite(L"1")->SameAs(f.c_str()));
  ASSERT_TRUE(rewrite(L"1")->Commit());
  EXPECT_EQ(inode("same.ini"), first);
  EXPECT_EQ(Bytes("same.ini"), bytes);

  // Any other byte: written anew.
  EXPECT_FALSE(rewrite(L"2")->SameAs(f.c_str()));
  EXPECT_FALSE(rewrite(L"1")->SameAs(P("none.ini").c_str()));
  ASSERT_TRUE(rewrite(L"2")->Commit());
  EXPECT_NE(inode("same.ini"), first);
  EXPECT_EQ(Str(L"S", L"K", L"", f), L"2");
  // The same text in another encoding is not the same file.
  ktest::WriteFile(dir / "narrow.ini", "[S]\r\nK=2\r\n");
  EXPECT_FALSE(rewrite(L"2")->SameAs(P("narrow.ini").c_str()));
  // A rewrite on the existing file compares what it would make of it.
  ktest::WriteFile(dir / "more.ini", ktest::Utf16Le("[S]\r\nK=2\r\nJ=0\r\n"));
  // Starting from nothing, the rewrite holds K alone and lacks J=0.
  EXPECT_FALSE(rewrite(L"2")->SameAs(P("more.ini").c_str()));
  // The base is the rewrite's own file, same.ini, not the one it is compared with. That file has
  // no J yet; once the next line adds it, the two match.
  EXPECT_FALSE(rewrite(L"2", kprofile::ProfileRewrite::Start::Existing)->SameAs(P("more.ini").c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"J", L"0", f.c_str()));
  EXPECT_TRUE(rewrite(L"2", kprofile::ProfileRewrite::Start::Existing)->SameAs(P("more.ini").c_str()));
}

TEST_F(Profile, ThreadsWriteAndReadAtOnce) {
  auto f = P("t.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(L"Fixed", L"Key", L"steady", f.c_str()));
  // The threads count failures in an atomic, and the main thread checks the sum once after all
  // have been joined.
  std::atomic<int> bad{0};
  std::atomic<bool> stop{false};
  auto writer = [&](const wchar_t* sec) {
    for (int i = 0; i < 40; ++i) {
      std::wstring k = L"K" + std::to_wstring(i);
      if (!WritePrivateProfileStringW(sec, k.c_str(), k.c_str(), f.c_str())) ++bad;
    }
  };
  auto reader = [&] {
    while (!stop) {
      // The key is in the file before the threads start and no writer touches it, so any other
      // answer means that a read met a half-made state.
      if (Str(L"fixed", L"key", L"", f) != L"steady") ++bad;
    }
  };
  std::thread r1(reader), r2(reader);
  std::thread w1(writer, L"One"), w2(writer, L"Two");
  w1.join();
  w2.join();
  // Set after both writers have been joined, so the readers keep running for the whole time of the
  // writing.
  stop = true;
  r1.join();
  r2.join();
  EXPECT_EQ(bad, 0);
  // Both writers added to the same file, and all 80 keys must be there: an update based on an old
  // copy would have dropped some of the other thread's.
  for (const wchar_t* sec : {L"One", L"Two"})
    for (int i = 0; i < 40; ++i) {
      std::wstring k = L"K" + std::to_wstring(i);
      EXPECT_EQ(Str(sec, k.c_str(), L"", f), k);
    }
}

// Runs body in a child process; its result is the child's exit code.
template <class Body>
pid_t Fork(Body body) {
  pid_t pid = ::fork();
  // _exit ends the child on the spot, without exit handlers and without flushing output buffers
  // copied from the parent. The child thus does not go on into the rest of the test.
  if (pid == 0) ::_exit(body());
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 100 stands for a child that did not exit normally, such as one ended by a signal; no body in
  // these tests returns it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(Profile, AnotherProcessAlwaysReadsAWholeFile) {
  auto f = P("shared.ini");
  // The lengths differ, so a mix of an old and a new write would hardly pass for one of the three.
  const std::vector<std::wstring> values = {L"alpha", L"bravo bravo bravo", L"c"};
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"V", values[0].c_str(), f.c_str()));
  for (int i = 0; i < 50; ++i)  // some bulk, so a write takes a while
    ASSERT_TRUE(WritePrivateProfileStringW(L"Pad", std::to_wstring(i).c_str(), L"padding padding", f.c_str()));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = Fork([&] {
    ::close(ready[0]);
    std::set<std::wstring> seen;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool told = false;
    while (std::chrono::steady_clock::now() < until) {
      std::wstring v = Str(L"S", L"V", L"(default)", f);
      // The default is not among the values, so a moment in which the file or key is missing
      // counts as a failure too.
      if (std::find(values.begin(), values.end(), v) == values.end()) return 1;
      seen.insert(v);
      // Reports once, after the first good read. The parent holds back its series of writes until
      // then, so the child has met the starting value.
      if (!told) {
        if (::write(ready[1], "r", 1) != 1) return 4;
        told = true;
      }
      if (Str(L"S", L"Done", L"", f) == L"1") return seen.size() > 1 ? 0 : 2;
    }
    return 3;
  });
  ::close(ready[1]);
  char c;
  // The parent has closed its own write end, so if the child ends early this read returns 0 and
  // the test fails instead of hanging.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  // The index cycles through the three values; 301 % 3 is 1, so the series ends on a value other
  // than the first one.
  for (int i = 1; i <= 301; ++i)
    ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"V", values[i % values.size()].c_str(), f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"Done", L"1", f.c_str()));
  EXPECT_EQ(Wait(child), 0);  // 1: a torn or missing file was read; 2: no change was seen
}

TEST_F(Profile, ParentAndChildEachSeeAFileAppear) {
  // Both processes found the file missing before it appears; the child reads first after that.
  // The parent must see it all the same.
  auto f = P("late.ini");
  // Read before the fork, so the child starts with a copy of whatever the parent has remembered
  // about the missing file.
  EXPECT_EQ(Str(L"S", L"K", L"none", f), L"none");
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t child = Fork([&] {
    ::close(ready[0]);
    ::close(go[1]);
    if (Str(L"S", L"K", L"none", f) != L"none") return 1;
    char c;
    // Tells the parent that the miss has been seen, then blocks until the file has been written.
    if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1) return 2;
    return Str(L"S", L"K", L"none", f) == L"1" ? 0 : 3;
  });
  ::close(ready[1]);
  ::close(go[0]);
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ktest::WriteFile(dir / "late.ini", ktest::Utf16Le("[S]\r\nK=1\r\n"));
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  // Waiting here before the parent's own read fixes the order: the child sees the file first, then
  // the parent.
  EXPECT_EQ(Wait(child), 0);
  EXPECT_EQ(Str(L"S", L"K", L"none", f), L"1");
  ::close(ready[0]);
  ::close(go[1]);
}

TEST_F(Profile, TwoProcessesWritingDifferentKeysLoseNeither) {
  auto f = P("both.ini");
  // Returns 0 or 1 so that the same function serves as the child's exit code and as the parent's
  // result.
  auto writeKeys = [&](const wchar_t* prefix) {
    for (int i = 0; i < 60; ++i) {
      std::wstring k = prefix + std::to_wstring(i);
      if (!WritePrivateProfileStringW(L"S", k.c_str(), k.c_str(), f.c_str())) return 1;
    }
    return 0;
  };
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"Start", L"1", f.c_str()));
  EXPECT_EQ(Str(L"S", L"C0", L"none", f), L"none");  // cached before the child writes
  // From here both processes add 60 keys each to one section. A writer that based its update on
  // its own cached copy would wipe out keys the other had just added.
  pid_t child = Fork([&] { return writeKeys(L"C"); });
  EXPECT_EQ(writeKeys(L"P"), 0);
  ASSERT_EQ(Wait(child), 0);
  for (const wchar_t* prefix : {L"C", L"P"})
    for (int i = 0; i < 60; ++i) {
      std::wstring k = prefix + std::to_wstring(i);
      EXPECT_EQ(Str(L"S", k.c_str(), L"lost", f), k);
    }
}

}  // namespace
