/*
 * Turns a ModuleConfig into comma-separated text and back. A line's position, not its label,
 * decides what it means, so FormatConfigCsv and ParseConfigCsv must keep the same line order.
 * Parsing overwrites only the values it can read in a configuration the caller has already filled,
 * which is how defaults survive. The file functions merely wrap these two around whole-file reads
 * and writes.
 */
#include "linksetup/ConfigCsv.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "linksetup/CDHelper.h"
#include "platform/fs/fs.h"

namespace kov {

namespace {

struct KindEntry {
  int code;
  const char* name;
};
constexpr KindEntry kKinds[] = {{KOV_KIND_NONE, "NONE"},  {KOV_KIND_TUNER, "TUNER"}, {KOV_KIND_CDK1, "CD-K1"},
                                {KOV_KIND_CDK2, "CD-K2"}, {KOV_KIND_CDK3, "CD-K3"}, {KOV_KIND_CDK4, "CD-K4"},
                                {KOV_KIND_DECK, "DECK"},  {KOV_KIND_USER, "USER1"}};

// The fields of a line. A field that starts with a double quote runs to its closing quote (two
// quotes inside stand for one) and may hold commas; any other field ends at the next comma.
std::vector<std::string> SplitFields(std::string_view line) {
  // The result always has at least one field: an empty line gives one empty field, and "a," gives
  // "a" and an empty one.
  std::vector<std::string> fields;
  for (;;) {
    std::string field;
    if (!line.empty() && line.front() == '"') {
      std::size_t i = 1;
      for (; i < line.size(); ++i) {
        if (line[i] != '"') {
          field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
      // Steps over the closing quote too; the minimum covers a quote that is never closed, where i
      // already equals the line's length.
      line.remove_prefix(std::min(i + 1, line.size()));
    }
    const std::size_t comma = line.find(',');
    // Text between a closing quote and the comma is added to the field, so "a"b, reads as ab.
    // Without a comma, substr takes the rest of the line.
    field += line.substr(0, comma);
    fields.push_back(std::move(field));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// A text field as written: in double quotes (inner quotes doubled) when it holds the separator
// or a quote, as it stands otherwise, so that plain names read as before.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The whole field must be a number: an empty field, "12x" or a value too large for int returns
// false and leaves out untouched, so the caller's default stays.
bool Decimal(std::string_view s, int& out) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
  out = v;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A byte field: the first character the high four bits, the second the low ones; a character
// that is no hexadecimal digit adds nothing ("5" 0x50, "g7" 0x07).
BYTE HexByte(std::string_view f) {
  int v = 0;
  if (!f.empty() && HexDigit(f[0]) >= 0) v = HexDigit(f[0]) << 4;
  if (f.size() > 1 && HexDigit(f[1]) >= 0) v |= HexDigit(f[1]);
  return static_cast<BYTE>(v);
}

}  // namespace

// The array has no initial values of its own, and "none" is code 6 rather than 0, so it must be
// filled here.
ModuleConfig::ModuleConfig() {
  for (auto& module : kinds)
    for (BYTE& k : module) k = KOV_KIND_NONE;
}

const char* KindName(int code) {
  for (const KindEntry& e : kKinds)
    if (e.code == code) return e.name;
  return "";
}

int KindCode(std::string_view name) {
  for (const KindEntry& e : kKinds)
    if (name == e.name) return e.code;
  return KOV_KIND_NONE;
}

std::string FormatConfigCsv(const ModuleConfig& c) {
  std::string out;
  char buf[64];
  std::snprintf(buf, sizeof buf, "Kov,%d\r\n", c.module);
  out += buf;
  out += "Kov,";
  for (int ch = 1; ch <= kChannels; ++ch) {
    std::snprintf(buf, sizeof buf, "Ch%d,", ch);
    out += buf;
  }
  out += "\r\n";
  for (int m = 0; m < kModules; ++m) {
    std::snprintf(buf, sizeof buf, "Kov%d,", m + 1);
    out += buf;
    // A code without a name is written as an empty field, which KindCode reads back as
    // KOV_KIND_NONE.
    for (int ch = 0; ch < kChannels; ++ch) out += std::string(KindName(c.kinds[m][ch])) + ",";
    out += "\r\n";
  }
  std::snprintf(buf, sizeof buf, "%d", c.baud);
  out += "ComPort," + CsvField(c.port) + ",BaudRate," + buf + "\r\n";
  // The device name is repeated on all ten lines; when reading, the last such line with at least
  // two fields decides it.
  for (int i = 0; i < 10; ++i) {
    std::snprintf(buf, sizeof buf, ",%d,", i + 1);
    out += CsvField(c.userDevice) + buf;
    for (std::size_t b = 0; b < c.userCmd[i].size(); ++b) {
      // The comma goes before each byte except the first, because the number's own comma already
      // stands there: bytes 01 and 0a of command 3 give "name,3,01,0a".
      std::snprintf(buf, sizeof buf, b ? ",%02x" : "%02x", c.userCmd[i][b]);
      out += buf;
    }
    out += "\r\n";
  }
  return out;
}

void ParseConfigCsv(std::string_view text, ModuleConfig& c) {
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The line is taken off the text before it is parsed, so the loop always advances; a last line
    // without a line feed uses up the rest.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // Blank lines are counted as well, since skipping one would shift the meaning of all that
    // follow.
    const int n = number++;
    const std::vector<std::string> f = SplitFields(line);
    if (n == 0) {
      int module = 0;
      // The module is used as an array index later, so a number outside 0..3 is ignored.
      if (f.size() > 1 && Decimal(f[1], module) && module >= 0 && module < kModules) c.module = module;
    } else if (n >= 2 && n <= 5) {
      for (std::size_t ch = 0; ch < kChannels && ch + 1 < f.size(); ++ch)
        c.kinds[n - 2][ch] = static_cast<BYTE>(KindCode(f[ch + 1]));
    } else if (n == 6) {
      if (f.size() > 1) c.port = std::string(f[1]);
      int baud = 0;
      if (f.size() > 3 && Decimal(f[3], baud) && baud >= 0) c.baud = baud;
    } else if (n >= 7 && n <= 16 && f.size() > 1) {  // a line without its number gives nothing
      std::vector<BYTE>& cmd = c.userCmd[n - 7];
      // The line replaces the command rather than adding to the bytes already in the
      // configuration.
      cmd.clear();
      c.userDevice = std::string(f[0]);
      for (std::size_t i = 2; i < f.size(); ++i)
        if (!f[i].empty()) cmd.push_back(HexByte(f[i]));
    }
  }
}

bool ReadConfigFile(const CString& path, ModuleConfig& config) {
  const auto bytes = kfs::ReadAll(std::wstring_view(path.GetString()));
  if (!bytes) return false;
  ParseConfigCsv(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), config);
  return true;
}

bool WriteConfigFile(const CString& path, const ModuleConfig& config) {
  const std::string text = FormatConfigCsv(config);
  return kfs::WriteWholeFile(std::wstring_view(path.GetString()), text.data(), text.size());
}

}  // namespace kov
