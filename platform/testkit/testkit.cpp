#include "platform/testkit/testkit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/base/codepage.h"

namespace ktest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/keldra-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const fs::path& p, const std::vector<unsigned char>& bytes) {
  WriteFile(p, std::string(bytes.begin(), bytes.end()));
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string Utf16Le(const std::string& utf8, bool bom) {
  auto bytes = kbase::WideToUtf16Le(kbase::Utf8ToWide(utf8));
  std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
  out.append(bytes.begin(), bytes.end());
  return out;
}

std::string LoopbackAddress() {
  const char* v = std::getenv("KELDRA_LOOPBACK");
  return v ? v : "127.0.0.1";
}

std::string RuntimeDir() {
  const char* v = std::getenv("KELDRA_RUNTIME_DIR");
  return v ? v : "";
}

namespace {

// Each test process gets its own runtime folder and loopback address so that parallel tests
// never share instance locks, window titles or ports.
class IsolationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    runtime_ = std::make_unique<TempDir>();
    setenv("KELDRA_RUNTIME_DIR", runtime_->str().c_str(), 1);
    if (!std::getenv("KELDRA_LOOPBACK")) {
      std::random_device rd;
      unsigned v = (static_cast<unsigned>(getpid()) * 2654435761u) ^ rd();
      std::string addr = "127." + std::to_string(1 + (v >> 16) % 254) + "." + std::to_string((v >> 8) % 256) + "." +
                         std::to_string(1 + v % 254);
      setenv("KELDRA_LOOPBACK", addr.c_str(), 1);
    }
    setenv("KELDRA_PRESENT", "headless", 0);
    setenv("KELDRA_AUDIO_SINK", "record", 0);
  }
  void TearDown() override { runtime_.reset(); }

 private:
  std::unique_ptr<TempDir> runtime_;
};

}  // namespace
}  // namespace ktest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ktest::IsolationEnvironment);
  return RUN_ALL_TESTS();
}
