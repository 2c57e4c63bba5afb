// The animated picture control with a large picture of small frames: a 2948 x 2657 picture of
// three 16 x 16 frames shown whole in a window of its size (each paint once converted the
// whole canvas, seconds a paint), and a 4096 x 4096 picture of 48 one-pixel frames loaded
// (once a canvas a frame, over 2 GB). Targets on a 2-core machine: a paint of the whole picture
// under 20 ms, a step to the next frame (composed and painted) under 20 ms, a load under 5 ms
// holding under 16 KB ("bytes").
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/sys/clock.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/pictureex.h"

namespace {

namespace fs = std::filesystem;

struct Square {
  int left, top, side;
  GifByteType index;
};

// A GIF of the size whose frames are solid squares, each shown for 100 ms and cleared after.
bool WriteGif(const std::string& path, int width, int height, const std::vector<Square>& frames) {
  int err = 0;
  GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
  if (!g) return false;
  EGifSetGifVersion(g, true);
  const GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  bool ok = EGifPutScreenDesc(g, width, height, 8, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  for (const Square& f : frames) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_BACKGROUND;
    gcb.DelayTime = 10;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const auto n = static_cast<int>(EGifGCBToExtension(&gcb, ext));
    ok = ok && EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, n, ext) == GIF_OK &&
         EGifPutImageDesc(g, f.left, f.top, f.side, f.side, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.side), f.index);
    for (int y = 0; ok && y < f.side; ++y) ok = EGifPutLine(g, row.data(), f.side) == GIF_OK;
  }
  return EGifCloseFile(g, &err) == GIF_OK && ok;
}

class Folder {
 public:
  Folder() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/keldra-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// A window the size of the picture with the control filling it.
struct Stage {
  explicit Stage(int width, int height) {
    ::setenv("KELDRA_PRESENT", "headless", 1);
    ksys::SetClock(&clock);
    top.CreateEx(0, nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, 0);
    pic.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &top, 0x7000);
    ui.Pump();
  }
  ~Stage() {
    pic.DestroyWindow();
    top.DestroyWindow();
    ui.Pump();
    ksys::SetClock(nullptr);
  }
  ksys::ManualClock clock{SYSTEMTIME{2024, 3, 0, 4, 10, 0, 0, 0}};
  ktest::UiDriver ui{&clock};
  CWnd top;
  CPictureEx pic;
};

const std::vector<Square> kThreeSquares = {{100, 100, 16, 0}, {1500, 1300, 16, 1}, {2900, 2600, 16, 2}};

void BM_PaintLargePicture(benchmark::State& state) {
  Folder folder;
  const std::string path = (folder.dir() / "wide.gif").string();
  if (!WriteGif(path, 2948, 2657, kThreeSquares)) return state.SkipWithError("no GIF written");
  Stage stage(2948, 2657);
  if (!stage.pic.Load(CString(kbase::Utf8ToWide(path)))) return state.SkipWithError("not loaded");
  stage.pic.Draw();
  stage.pic.Stop();
  for (auto _ : state) {
    stage.pic.Invalidate(FALSE);
    stage.ui.Pump();
  }
}
BENCHMARK(BM_PaintLargePicture)->Unit(benchmark::kMillisecond);

void BM_StepLargePicture(benchmark::State& state) {
  Folder folder;
  const std::string path = (folder.dir() / "wide.gif").string();
  if (!WriteGif(path, 2948, 2657, kThreeSquares)) return state.SkipWithError("no GIF written");
  Stage stage(2948, 2657);
  if (!stage.pic.Load(CString(kbase::Utf8ToWide(path)))) return state.SkipWithError("not loaded");
  stage.pic.Draw();
  stage.ui.Pump();
  for (auto _ : state) stage.ui.Advance(100);  // one frame further, composed and painted
}
BENCHMARK(BM_StepLargePicture)->Unit(benchmark::kMillisecond);

void BM_LoadLargePictureOfDots(benchmark::State& state) {
  Folder folder;
  const std::string path = (folder.dir() / "dots.gif").string();
  std::vector<Square> dots;
  for (int i = 0; i < 48; ++i) dots.push_back({i * 85, i * 85, 1, static_cast<GifByteType>(i % 3)});
  if (!WriteGif(path, 4096, 4096, dots)) return state.SkipWithError("no GIF written");
  CPictureEx pic;
  const CString file(kbase::Utf8ToWide(path));
  for (auto _ : state)
    if (!pic.Load(file)) return state.SkipWithError("not loaded");
  state.counters["bytes"] = static_cast<double>(pic.GetMemoryBytes());
}
BENCHMARK(BM_LoadLargePictureOfDots)->Unit(benchmark::kMillisecond);

}  // namespace
