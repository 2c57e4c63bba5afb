// N audio files chosen at once in the PC player's file list dialog, as an operator adds them:
// the add button's release with the open-file dialog answered, every file measured (opened with
// a player object only to read its length, which is then released) and listed. All of it runs on
// the user-interface thread. Counter: "ms_per_file", the real time of the add divided by N.
// Files: MP3s of 60 s (constant bit rate, and variable bit rate without the encoder's length tag,
// whose length the player has to find by reading the stream) and 16-bit WAVs of 60 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "console/config/AppPath.h"
#include "console/config/SystemConfig.h"
#include "console/scheduler/DlgSourceFiles.h"
#include "console/shell/BmpButton.h"
#include "platform/audio/tests/fixtures.h"
#include "platform/base/codepage.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/uihost.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum Kind { kMp3Cbr = 0, kMp3VbrUntagged = 1, kWav = 2 };
constexpr int kSeconds = 60, kRate = 44100;

// The sound files of one kind, made once per process: N copies of one file.
const fs::path& Folder(Kind kind, int count) {
  static kbench::TempFolder root;
  static std::map<std::pair<int, int>, fs::path> made;
  auto [at, fresh] = made.try_emplace({kind, count}, root.path() / ("k" + std::to_string(kind) + "n" + std::to_string(count)));
  if (fresh) {
    fs::create_directories(at->second);
    const fs::path first = at->second / "file 0.audio";
    const std::size_t frames = static_cast<std::size_t>(kSeconds) * kRate;
    if (kind == kWav) {
      atest::WriteWav(first, kRate, 2, frames, 0.2f, 0.2f);
    } else {
      atest::WriteMp3(first, kRate, 2, frames, kind == kMp3VbrUntagged);
      if (kind == kMp3VbrUntagged) atest::StripLengthTag(first);
    }
    const char* ext = kind == kWav ? ".wav" : ".mp3";
    for (int i = 0; i < count; ++i) fs::copy_file(first, at->second / ("file " + std::to_string(i) + ext));
    fs::remove(first);
  }
  return at->second;
}

struct Installation {
  kbench::TempFolder folder;
  ksys::ManualClock clock{SYSTEMTIME{2024, 5, 3, 1, 9, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui;

  Installation() {
    setenv("KELDRA_PRESENT", "headless", 0);
    kmodeltest::EnterInstallation(folder.path());
    ksys::SetClock(&clock);
    ui = std::make_unique<ktest::UiDriver>(&clock);
  }
  ~Installation() {
    kui::PumpUntilIdle();
    ui.reset();
    ksys::SetClock(nullptr);
    g_SystemConfig.m_Mp3List.RemoveAll();
  }
};

void BM_ChooseAndMeasureFiles(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const fs::path& files = Folder(kind, count);
  Installation inst;
  CString names;
  for (int i = 0; i < count; ++i) {
    names += L"\"file ";
    names += CString(std::to_wstring(i).c_str());
    names += kind == kWav ? L".wav\" " : L".mp3\" ";
  }
  const CString folder = kbase::Utf8ToWide(files.string()).c_str();
  double seconds = 0;
  int listed = 0;
  inst.ui->OnModal([&](const kui::ModalInfo& info) {
    if (dynamic_cast<CFileDialog*>(info.dialog)) {
      ::SetDlgItemText(info.hwnd, kui::kFileDlgName, folder);
      inst.ui->Click(::GetDlgItem(info.hwnd, IDOK));
      ::SetDlgItemText(info.hwnd, kui::kFileDlgName, names);
      inst.ui->Click(::GetDlgItem(info.hwnd, IDOK));
      return ktest::UiDriver::kLetRun;
    }
    if (auto* dlg = dynamic_cast<CDlgSourceListBase*>(info.dialog)) {
      const CPoint add = dlg->m_pBtnAdd->m_rcButton.CenterPoint();
      const auto start = Clock::now();
      inst.ui->Click(info.hwnd, add);
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      listed = dlg->GetListCount(SOURCE_LIST_OWN);
      inst.ui->Click(info.hwnd, dlg->m_pBtnClose->m_rcButton.CenterPoint());
      return ktest::UiDriver::kLetRun;
    }
    return IDOK;
  });
  double total = 0;
  for (auto _ : state) {
    CDlgPCSource dlg;
    dlg.DoModal();
    if (listed != count) {
      state.SkipWithError("not every file was listed");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["ms_per_file"] =
      benchmark::Counter(1000.0 * total / count, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_ChooseAndMeasureFiles)
    ->ArgNames({"kind", "files"})
    ->ArgsProduct({{kMp3Cbr, kMp3VbrUntagged, kWav}, {10, 50}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
