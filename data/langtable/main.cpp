// keldra-langtable <language file> <header> <output .cpp>: writes the numbered texts of a shipped
// language file (sections "KOR" and "ENG") as a table compiled into the program, with the
// look-up ShippedLanguageText declared in <header>. A program takes a text from it when the
// installation's own language file, laid out by an older release, lacks that number.
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/profile/profile.h"

namespace {

// Number -> text of one section of the file, each read as the programs read a text (so quotes
// around a value are taken off); keys that are not plain decimal numbers are left out.
std::map<int, std::wstring> Section(const std::wstring& file, const wchar_t* section) {
  std::vector<wchar_t> keys(1 << 20, 0), text(1 << 16, 0);
  GetPrivateProfileStringW(section, nullptr, L"", keys.data(), static_cast<DWORD>(keys.size()), file.c_str());
  std::map<int, std::wstring> texts;
  for (const wchar_t* key = keys.data(); *key; key += std::wcslen(key) + 1) {
    const std::wstring name(key);
    if (name.empty() || name.size() > 6 || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    GetPrivateProfileStringW(section, key, L"", text.data(), static_cast<DWORD>(text.size()), file.c_str());
    texts.emplace(std::stoi(name), std::wstring(text.data()));
  }
  return texts;
}

// A wide string literal of the text: printable ASCII as it is (but '?', kept from trigraphs),
// other characters below 0xA0 in three octal digits, the rest as universal character names; every
// escape has a fixed length, so no following character joins it.
std::string Literal(const std::wstring& text) {
  std::string out = "L\"";
  for (wchar_t c : text) {
    unsigned long u = static_cast<unsigned long>(c);
    if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;  // a lone surrogate is no character
    char esc[16];
    if (c == L'\\' || c == L'"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (u >= 0x20 && u < 0x7F && c != L'?') {
      out += static_cast<char>(c);
    } else if (u < 0xA0) {
      std::snprintf(esc, sizeof esc, "\\%03lo", u);
      out += esc;
    } else {
      std::snprintf(esc, sizeof esc, u > 0xFFFF ? "\\U%08lX" : "\\u%04lX", u);
      out += esc;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: keldra-langtable <language file> <header> <output .cpp>\n");
    return 2;
  }
  const std::wstring file = kbase::Utf8ToWide(argv[1]);
  const std::map<int, std::wstring> kor = Section(file, L"KOR"), eng = Section(file, L"ENG");
  if (kor.empty() && eng.empty()) {
    std::fprintf(stderr, "keldra-langtable: %s holds no numbered texts\n", argv[1]);
    return 1;
  }
  std::map<int, std::pair<const std::wstring*, const std::wstring*>> rows;
  for (const auto& [n, text] : kor) rows[n].first = &text;
  for (const auto& [n, text] : eng) rows[n].second = &text;

  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << "// Written by keldra-langtable from " << argv[1] << ".\n";
  out << "#include \"" << argv[2] << "\"\n\n#include <algorithm>\n#include <iterator>\n\n";
  out << "namespace {\nstruct ShippedText {\n  int number;\n  const wchar_t* kor;\n  const wchar_t* eng;\n};\n";
  out << "constexpr ShippedText kShippedTexts[] = {\n";
  for (const auto& [n, texts] : rows)
    out << "    {" << n << ", " << (texts.first ? Literal(*texts.first) : "nullptr") << ", "
        << (texts.second ? Literal(*texts.second) : "nullptr") << "},\n";
  out << "};\n}  // namespace\n\n";
  out << "const wchar_t* ShippedLanguageText(int number, bool english) {\n"
         "  const auto* end = std::end(kShippedTexts);\n"
         "  const auto* row = std::lower_bound(std::begin(kShippedTexts), end, number,\n"
         "                                     [](const ShippedText& t, int n) { return t.number < n; });\n"
         "  if (row == end || row->number != number) return nullptr;\n"
         "  return english ? row->eng : row->kor;\n"
         "}\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "keldra-langtable: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
