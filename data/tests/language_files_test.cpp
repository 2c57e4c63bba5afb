// The shipped language files hold, in Korean and in English, every text number that the console
// and the remote client look up. The numbers come from the programs' sources: every call of the
// look-up function is followed back to the numbers it can receive (literals, kText constants and
// tables, locals set from them, and the parameters of the functions that pass a number on, whose
// own calls are followed in turn). A call whose number cannot be traced is reported, so a new
// way of passing a number cannot slip past this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/profile/profile.h"

namespace {

namespace fs = std::filesystem;

// ---- reading the sources ------------------------------------------------------------------------

// The source with comments and the insides of string and character literals blanked (offsets
// and line breaks kept), so that neither is taken for code.
std::string BlankComments(const std::string& s) {
  std::string out = s;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto blank = [&](std::size_t a, std::size_t b) {
    for (std::size_t k = a; k < b && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < n) {
    if (s.compare(i, 2, "//") == 0) {
      std::size_t e = s.find('\n', i);
      if (e == std::string::npos) e = n;
      blank(i, e);
      i = e;
    } else if (s.compare(i, 2, "/*") == 0) {
      std::size_t e = s.find("*/", i + 2);
      e = e == std::string::npos ? n : e + 2;
      blank(i, e);
      i = e;
    } else if (s[i] == '"' || s[i] == '\'') {
      const char q = s[i];
      std::size_t e = i + 1;
      while (e < n && s[e] != q && s[e] != '\n') e += s[e] == '\\' ? 2 : 1;
      blank(i + 1, e);
      i = e + 1;
    } else {
      ++i;
    }
  }
  return out;
}

struct SourceFile {
  std::string path;  // from the repository root
  std::string raw, code;
  std::vector<std::string> includes;  // the repository headers it names
};

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

int LineOf(const std::string& s, std::size_t pos) {
  return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<long>(std::min(pos, s.size())), '\n'));
}

// The position of the bracket that closes the one at `open`, or npos.
std::size_t Closing(const std::string& s, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    if (s[i] == '(' || s[i] == '{' || s[i] == '[') ++depth;
    if (s[i] == ')' || s[i] == '}' || s[i] == ']')
      if (--depth == 0) return i;
  }
  return std::string::npos;
}

// The text between the brackets split at its top-level commas.
std::vector<std::string> SplitArgs(const std::string& s) {
  std::vector<std::string> out;
  int depth = 0;
  std::string cur;
  for (char c : s) {
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!Trim(cur).empty() || !out.empty()) out.push_back(Trim(cur));
  return out;
}

// "Type name" or "Type name = default": a parameter declaration, never an expression.
const std::regex kDeclaration(R"(^(?:const\s+)?[A-Za-z_][\w:<>]*(?:\s*[*&]+\s*|\s+)[A-Za-z_]\w*(\s*=\s*(.*))?$)");
const std::regex kIntegralDeclaration(
    R"(^(?:const\s+)?(?:int|unsigned|UINT|long|short|BYTE|WORD|DWORD)\s+([A-Za-z_]\w*)(?:\s*=\s*(.*))?$)");

// ---- the scan -----------------------------------------------------------------------------------

class TextNumberScan {
 public:
  // `files`: the program's sources; `library`: every source an include may name (the program's
  // among them); `lookups`: the names of the functions that take a text number.
  TextNumberScan(std::vector<SourceFile> files, std::map<std::string, SourceFile> library,
                 std::vector<std::string> lookups)
      : files_(std::move(files)), library_(std::move(library)), lookups_(std::move(lookups)) {
    for (const SourceFile& f : files_) library_.emplace(f.path, f);
  }

  void Run() {
    for (std::size_t f = 0; f < files_.size(); ++f)
      for (const std::string& lookup : lookups_) FollowCalls(f, lookup, 0);
    while (!pending_.empty()) {
      Forwarder fw = pending_.back();
      pending_.pop_back();
      for (std::size_t f : ForwarderScope(fw)) FollowCalls(f, fw.name, fw.index);
    }
  }

  std::set<int> numbers;
  std::vector<std::string> problems;

 private:
  struct Forwarder {
    std::string name;
    std::size_t index;
    std::size_t file;
  };
  struct Function {
    std::string name;
    std::vector<std::string> params;
    std::size_t bodyStart = std::string::npos;
  };

  void Problem(std::size_t f, std::size_t pos, const std::string& what) {
    problems.push_back(files_[f].path + ":" + std::to_string(LineOf(files_[f].code, pos)) + ": " + what);
  }

  // Every call of `name` in file f: argument `index` is traced (declarations and definitions are
  // skipped, and so is a call that leaves the argument to its default).
  void FollowCalls(std::size_t f, const std::string& name, std::size_t index) {
    const std::string& code = files_[f].code;
    for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
      if (at > 0 && IsIdentChar(code[at - 1])) continue;
      std::size_t open = at + name.size();
      while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open]))) ++open;
      if (open >= code.size() || code[open] != '(') continue;
      const std::size_t close = Closing(code, open);
      if (close == std::string::npos) continue;
      const std::vector<std::string> args = SplitArgs(code.substr(open + 1, close - open - 1));
      if (args.empty() || std::regex_match(args[0], kDeclaration)) continue;
      if (index >= args.size()) continue;
      Trace(f, at, args[index], 0);
    }
  }

  // The numbers the expression at `pos` of file f can take.
  void Trace(std::size_t f, std::size_t pos, const std::string& expr, int depth) {
    if (depth > 8) return Problem(f, pos, "too deep: " + expr);
    for (std::string part : ValueParts(expr)) {
      while (part.size() > 1 && part.front() == '(' && Closing(part, 0) == part.size() - 1)
        part = Trim(part.substr(1, part.size() - 2));
      std::smatch m;
      if (std::regex_match(part, m, std::regex(R"(\d+)"))) {
        if (const int n = std::stoi(part); n > 0) numbers.insert(n);
      } else if (std::regex_match(part, std::regex(R"(-\s*\d+)"))) {
        // no text
      } else if (std::regex_match(part, m, std::regex(R"((kText\w*)\s*(\[.*\])?)"))) {
        if (!Constant(f, m[1], m[2].matched)) Problem(f, pos, "no definition of " + m[1].str());
      } else if (std::regex_match(part, std::regex(R"([A-Za-z_]\w*)"))) {
        TraceName(f, pos, part, depth);
      } else {
        Problem(f, pos, "cannot tell which text number \"" + part + "\" is");
      }
    }
  }

  // The alternatives of a conditional expression (the conditions dropped), or the expression.
  static std::vector<std::string> ValueParts(const std::string& expr) {
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    bool conditional = false;
    for (std::size_t i = 0; i < expr.size(); ++i) {
      const char c = expr[i];
      if (c == '(' || c == '[' || c == '{') ++depth;
      if (c == ')' || c == ']' || c == '}') --depth;
      if (depth == 0 && c == ':' && (expr.compare(i, 2, "::") == 0 || (i > 0 && expr[i - 1] == ':'))) {
        cur += c;
        continue;
      }
      if (depth == 0 && (c == '?' || c == ':')) {
        if (c == ':') parts.push_back(Trim(cur));  // the value before ':'; a condition ends at '?'
        conditional = conditional || c == '?';
        cur.clear();
        continue;
      }
      cur += c;
    }
    parts.push_back(Trim(cur));
    if (!conditional) return {Trim(expr)};
    return parts;
  }

  // A name: a number parameter of the enclosing function (which then passes numbers on), or a
  // local set earlier in that function.
  void TraceName(std::size_t f, std::size_t pos, const std::string& name, int depth) {
    const Function fn = Enclosing(f, pos);
    for (std::size_t k = 0; k < fn.params.size(); ++k) {
      std::smatch m;
      if (!std::regex_match(fn.params[k], m, kIntegralDeclaration) || m[1] != name) continue;
      if (m[2].matched) Trace(f, fn.bodyStart, m[2], depth + 1);
      const std::string key = fn.name + "/" + std::to_string(k) + "/" + std::to_string(f);
      if (fn.name.empty()) return Problem(f, pos, "a text number passed through a lambda: " + name);
      if (seen_.insert(key).second) pending_.push_back({fn.name, k, f});
      return;
    }
    if (fn.bodyStart != std::string::npos) {
      const std::string& code = files_[f].code;
      const std::string body = code.substr(fn.bodyStart, pos - fn.bodyStart);
      const std::regex assign("\\b" + name + R"(\s*=(?!=)\s*([^;]+);)");
      std::smatch m, last;
      bool found = false;
      for (auto it = body.cbegin(); std::regex_search(it, body.cend(), m, assign); it = m.suffix().first) {
        last = m;
        found = true;
      }
      if (found) return Trace(f, fn.bodyStart + static_cast<std::size_t>(last.position(1)), last[1], depth + 1);
    }
    Problem(f, pos, "cannot tell which text number " + name + " holds (name it kText..., or pass it as a parameter)");
  }

  // The function whose body holds `pos`: its name (empty for a lambda), parameters and body.
  Function Enclosing(std::size_t f, std::size_t pos) const {
    const std::string& code = files_[f].code;
    int depth = 0;
    for (std::size_t i = pos; i-- > 0;) {
      if (code[i] == '}') ++depth;
      if (code[i] != '{') continue;
      if (depth > 0) {
        --depth;
        continue;
      }
      std::size_t j = i;
      while (j > 0 && std::isspace(static_cast<unsigned char>(code[j - 1]))) --j;
      for (const char* word : {"const", "override", "noexcept", "final", "mutable"}) {
        const std::size_t len = std::string(word).size();
        if (j >= len && code.compare(j - len, len, word) == 0) {
          j -= len;
          while (j > 0 && std::isspace(static_cast<unsigned char>(code[j - 1]))) --j;
        }
      }
      if (j == 0 || code[j - 1] != ')') continue;
      int d = 0;
      std::size_t open = j - 1;
      for (;; --open) {
        if (code[open] == ')') ++d;
        if (code[open] == '(' && --d == 0) break;
        if (open == 0) return {};
      }
      std::size_t e = open;
      while (e > 0 && std::isspace(static_cast<unsigned char>(code[e - 1]))) --e;
      std::size_t b = e;
      while (b > 0 && IsIdentChar(code[b - 1])) --b;
      const std::string name = code.substr(b, e - b);
      if (name == "if" || name == "for" || name == "while" || name == "switch" || name == "catch") continue;
      Function fn;
      fn.name = (e > 0 && code[e - 1] == ']') ? std::string() : name;
      fn.params = SplitArgs(code.substr(open + 1, j - 2 - open));
      fn.bodyStart = i + 1;
      return fn;
    }
    return {};
  }

  // The value (or the table's values) of a kText constant, from the file or what it includes.
  bool Constant(std::size_t f, const std::string& name, bool table) {
    std::vector<std::string> queue{files_[f].path};
    std::set<std::string> visited;
    while (!queue.empty()) {
      const std::string path = queue.front();
      queue.erase(queue.begin());
      if (!visited.insert(path).second) continue;
      auto it = library_.find(path);
      if (it == library_.end()) continue;
      const std::string& code = it->second.code;
      std::smatch m;
      if (table) {
        if (std::regex_search(code, m, std::regex("\\b" + name + R"(\s*\[\s*\d*\s*\]\s*=\s*\{([^}]*)\})"))) {
          for (const std::string& v : SplitArgs(m[1])) {
            if (std::regex_match(v, std::regex(R"(\d+)")))
              numbers.insert(std::stoi(v));
            else
              return false;
          }
          return true;
        }
      } else if (std::regex_search(code, m, std::regex("\\b" + name + R"(\s*=\s*(\d+)\b)"))) {
        numbers.insert(std::stoi(m[1]));
        return true;
      }
      for (const std::string& inc : it->second.includes) queue.push_back(inc);
    }
    return false;
  }

  // The files whose calls of a forwarder are followed: the file that defines it and, when a
  // header declares it with a number at that place, every program file that includes that header
  // (directly or not), except files that have a function of that name of their own taking
  // something else there.
  std::vector<std::size_t> ForwarderScope(const Forwarder& fw) {
    std::set<std::string> headers;
    for (const auto& [path, file] : library_)
      if (path.ends_with(".h") && DeclaresWith(file.code, fw.name, fw.index, true)) headers.insert(path);
    std::vector<std::size_t> scope{fw.file};
    for (std::size_t f = 0; f < files_.size(); ++f) {
      if (f == fw.file) continue;
      if (!IncludesAny(files_[f].path, headers)) continue;
      if (DeclaresWith(files_[f].code, fw.name, fw.index, false)) continue;
      const std::string stem = files_[f].path.substr(0, files_[f].path.rfind('.')) + ".h";
      if (auto it = library_.find(stem); it != library_.end() && DeclaresWith(it->second.code, fw.name, fw.index, false))
        continue;
      scope.push_back(f);
    }
    return scope;
  }

  // Whether the code declares `name` with an integral (or, `integral` false, any other)
  // parameter at `index`.
  static bool DeclaresWith(const std::string& code, const std::string& name, std::size_t index, bool integral) {
    const std::regex call("\\b" + name + R"(\s*\()");
    for (auto it = code.cbegin(); it != code.cend();) {
      std::smatch m;
      if (!std::regex_search(it, code.cend(), m, call)) break;
      const std::size_t open = static_cast<std::size_t>(m.position(0) + m.length(0) - 1 + (it - code.cbegin()));
      it = m.suffix().first;
      const std::size_t close = Closing(code, open);
      if (close == std::string::npos) break;
      const std::vector<std::string> args = SplitArgs(code.substr(open + 1, close - open - 1));
      if (index >= args.size() || !std::regex_match(args[index], kDeclaration)) continue;
      if (std::regex_match(args[index], kIntegralDeclaration) == integral) return true;
    }
    return false;
  }

  bool IncludesAny(const std::string& path, const std::set<std::string>& headers) const {
    if (headers.empty()) return false;
    std::vector<std::string> queue{path};
    std::set<std::string> visited;
    while (!queue.empty()) {
      const std::string p = queue.back();
      queue.pop_back();
      if (!visited.insert(p).second) continue;
      if (p != path && headers.count(p)) return true;
      if (auto it = library_.find(p); it != library_.end())
        for (const std::string& inc : it->second.includes) queue.push_back(inc);
    }
    return false;
  }

  std::vector<SourceFile> files_;
  std::map<std::string, SourceFile> library_;
  std::vector<std::string> lookups_;
  std::vector<Forwarder> pending_;
  std::set<std::string> seen_;
};

SourceFile MakeSource(const std::string& path, const std::string& raw) {
  SourceFile f{path, raw, BlankComments(raw), {}};
  static const std::regex include(R"(#include\s+\"([^\"]+)\")");
  for (auto it = std::sregex_iterator(raw.begin(), raw.end(), include); it != std::sregex_iterator(); ++it)
    f.includes.push_back((*it)[1]);
  return f;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every .cpp and .h file under the folders (tests left out), as paths from the root.
std::vector<SourceFile> ReadSources(const fs::path& root, const std::vector<std::string>& folders) {
  std::vector<SourceFile> out;
  for (const std::string& folder : folders) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string rel = fs::relative(e.path(), root).generic_string();
      if (!e.is_regular_file() || rel.find("/tests/") != std::string::npos) continue;
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      out.push_back(MakeSource(rel, ReadAll(e.path())));
    }
  }
  std::sort(out.begin(), out.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return out;
}

std::map<std::string, SourceFile> Library(const fs::path& root) {
  std::map<std::string, SourceFile> lib;
  for (SourceFile& f : ReadSources(root, {"platform", "console", "remoteclient", "common", "data"}))
    lib.emplace(f.path, std::move(f));
  return lib;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// ---- the shipped files --------------------------------------------------------------------------

struct Program {
  const char* name;
  std::vector<std::string> folders, lookups;
  const char* languageFile;
  std::vector<int> known;  // numbers the scan must find, so that a scan that sees nothing fails
};

TEST(LanguageFiles, EveryTextTheProgramsLookUpIsWrittenInBothLanguages) {
  const fs::path root = KELDRA_SOURCE_DIR;
  const auto library = Library(root);
  const Program programs[] = {
      // The demo skin generator labels pictures with the console's texts too.
      {"console",
       {"console", "common", "data/skingen"},
       {"GetLanguageText", "Lang"},
       "data/INI/Language.QXF",
       {1, 42, 63, 68, 86, 132, 145, 150, 164}},
      {"remote client", {"remoteclient"}, {"GetLanguageText"}, "data/remote/Language.ini", {1, 14, 16, 23, 29, 31, 32}},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    TextNumberScan scan(ReadSources(root, p.folders), library, p.lookups);
    scan.Run();
    EXPECT_TRUE(scan.problems.empty()) << Join(scan.problems);
    for (int n : p.known) EXPECT_TRUE(scan.numbers.count(n)) << "text " << n << " not found in the sources";

    const fs::path file = root / p.languageFile;
    const std::string bytes = ReadAll(file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE")) << "UTF-16LE with its byte-order mark";
    const std::wstring path = kbase::Utf8ToWide(file.string());
    for (const wchar_t* section : {L"KOR", L"ENG"}) {
      for (int n : scan.numbers) {
        wchar_t buf[1024] = {};
        const std::wstring key = std::to_wstring(n);
        GetPrivateProfileStringW(section, key.c_str(), L"", buf, 1024, path.c_str());
        std::wstring text(buf);
        text.erase(0, text.find_first_not_of(L' '));
        EXPECT_FALSE(text.empty()) << kbase::WideToUtf8(section) << " text " << n << " is missing or empty";
      }
    }
  }
}

// The scan follows each way a number reaches the look-up and reports what it cannot follow.
TEST(LanguageFiles, TheScanFollowsEveryWayATextNumberReachesTheLookUp) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::set<int> numbers;
    std::size_t problems;
  } cases[] = {
      {"literals, constants, tables and conditional choices",
       {{"p/a.h", "#pragma once\nenum Text { kTextA = 7, kTextB = 8 };\n"},
        {"p/a.cpp",
         "#include \"p/a.h\"\nconstexpr int kTextRange[3] = {20, 21, 22};\n"
         "void F(int i, bool b) {\n  Show(GetLanguageText(3));\n  Show(GetLanguageText(b ? kTextA : kTextB));\n"
         "  Show(GetLanguageText(kTextRange[i]));  // GetLanguageText(99) in a comment\n"
         "  Show(L\"GetLanguageText(98)\");\n}\n"}},
       {3, 7, 8, 20, 21, 22},
       0},
      {"a local set from constants, and a number passed on through two functions and a header",
       {{"p/box.h", "#pragma once\nvoid Box(int text, int line2 = 0);\n"},
        {"p/box.cpp",
         "#include \"p/box.h\"\nvoid Box(int text, int line2) {\n  Line(GetLanguageText(text));\n"
         "  if (line2) Line(GetLanguageText(line2));\n}\n"},
        {"p/use.cpp",
         "#include \"p/box.h\"\nconstexpr int kTextSaved = 40;\nnamespace {\nvoid Saved(int code) { Box(code); }\n}\n"
         "void G(int r) {\n  const int text = r == 1 ? 11 : 12;\n  Show(GetLanguageText(text));\n"
         "  Saved(kTextSaved);\n  Box(41, -1);\n}\n"},
        {"p/other.h", "#pragma once\nvoid Box(const CString& line);\n"},
        {"p/other.cpp", "#include \"p/other.h\"\n#include \"p/box.h\"\nvoid H() { Box(name); }\n"}},
       {11, 12, 40, 41},
       0},
      {"what cannot be followed is reported",
       {{"p/c.cpp",
         "constexpr int kMessage = 5;\nvoid F(const Row& row) {\n  Show(GetLanguageText(row.text));\n"
         "  Show(GetLanguageText(kMessage));\n  Show(GetLanguageText(kTextNowhere));\n}\n"
         "void Pass(int n) { Show(GetLanguageText(n)); }\nvoid G(int k) { Pass(k * 2); }\n"}},
       {},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SourceFile> files;
    for (const auto& [path, raw] : c.files) files.push_back(MakeSource(path, raw));
    TextNumberScan scan(files, {}, {"GetLanguageText"});
    scan.Run();
    EXPECT_EQ(scan.numbers, c.numbers);
    EXPECT_EQ(scan.problems.size(), c.problems) << Join(scan.problems);
  }
}

// The console's skin pictures are labelled in the installation's language: a plain caption of the
// skin table that the language file holds in English would stay English in a Korean installation,
// so such a caption is written as the text's number.
TEST(LanguageFiles, TheConsolesSkinTakesTheTextsTheLanguageFileHoldsByNumber) {
  const fs::path root = KELDRA_SOURCE_DIR;
  const std::wstring path = kbase::Utf8ToWide((root / "data/INI/Language.QXF").string());
  std::set<std::string> english;
  for (int n = 1; n < 1000; ++n) {
    wchar_t buf[1024] = {};
    GetPrivateProfileStringW(L"ENG", std::to_wstring(n).c_str(), L"", buf, 1024, path.c_str());
    if (buf[0]) english.insert(kbase::WideToUtf8(buf));
  }
  ASSERT_GT(english.size(), 100u);
  std::istringstream table(ReadAll(root / "data/skingen/SkinTable.cpp"));
  // A numbered caption's own text, for an older language file, is the file's English text.
  const std::regex caption(R"re((?:Lang\((\d+), )?L"([^"]+)")re");
  std::string line;
  for (int number = 1; std::getline(table, line); ++number) {
    // The remote client's and the setup tool's pictures take their texts elsewhere.
    if (line.find("L\"Monitor_img\"") != std::string::npos || line.find("L\"image\"") != std::string::npos) continue;
    for (auto m = std::sregex_iterator(line.begin(), line.end(), caption); m != std::sregex_iterator(); ++m) {
      const std::string text = (*m)[2].str();
      if (!(*m)[1].matched) {
        EXPECT_FALSE(english.count(text)) << "SkinTable.cpp:" << number << ": \"" << text << "\"";
        continue;
      }
      wchar_t buf[1024] = {};
      GetPrivateProfileStringW(L"ENG", kbase::Utf8ToWide((*m)[1].str()).c_str(), L"", buf, 1024, path.c_str());
      EXPECT_EQ(kbase::WideToUtf8(buf), text) << "SkinTable.cpp:" << number;
    }
  }
}

}  // namespace
