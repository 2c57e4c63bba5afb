// The animated picture control: GIF frames composed with their transparency and disposal, each
// frame shown for its delay on the control's timer, stopping, single pictures and bad files.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/pictureex.h"
#include "platform/ui/uihost.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kGrey = RGB(40, 40, 40), kDark = RGB(9, 9, 9);

struct GifFrame {
  int left, top, width, height;
  std::vector<GifByteType> pixels;  // palette indexes: 0 red, 1 green, 2 blue, 3 transparent where asked
  int delay;                        // hundredths of a second
  int disposal;
  int transparent;
  bool interlaced = false;
};

struct GifWriterCloser {
  void operator()(GifFileType* g) const { EGifCloseFile(g, nullptr); }
};
struct ColorMapFree {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

// Writes a GIF of the frames with the palette red, green, blue, white, frame by frame from the
// caller's pixels (nothing of the library's is left to free, whatever fails).
void WriteGif(const std::string& path, int width, int height, const std::vector<GifFrame>& frames) {
  int err = 0;
  std::unique_ptr<GifFileType, GifWriterCloser> g(EGifOpenFileName(path.c_str(), false, &err));
  ASSERT_NE(g, nullptr);
  EGifSetGifVersion(g.get(), true);
  const GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::unique_ptr<ColorMapObject, ColorMapFree> map(GifMakeMapObject(4, colors));
  ASSERT_EQ(EGifPutScreenDesc(g.get(), width, height, 8, 0, map.get()), GIF_OK);
  for (const GifFrame& f : frames) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = f.disposal;
    gcb.DelayTime = f.delay;
    gcb.TransparentColor = f.transparent;
    GifByteType ext[4];
    const auto n = static_cast<int>(EGifGCBToExtension(&gcb, ext));
    ASSERT_EQ(EGifPutExtension(g.get(), GRAPHICS_EXT_FUNC_CODE, n, ext), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(g.get(), f.left, f.top, f.width, f.height, f.interlaced, nullptr), GIF_OK);
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
    auto put = [&](int y) {
      std::copy_n(f.pixels.begin() + static_cast<std::ptrdiff_t>(y) * f.width, f.width, row.begin());
      return EGifPutLine(g.get(), row.data(), f.width) == GIF_OK;
    };
    // An interlaced frame stores every 8th row from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass)
      for (int y = f.interlaced ? start[pass] : 0; y < f.height; y += f.interlaced ? step[pass] : 1)
        ASSERT_TRUE(put(y));
  }
  ASSERT_EQ(EGifCloseFile(g.release(), &err), GIF_OK);
}

std::vector<GifByteType> Fill(int n, GifByteType index) { return std::vector<GifByteType>(static_cast<std::size_t>(n), index); }

class PictureExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ksys::SetClock(&clock_);
    ui_ = std::make_unique<ktest::UiDriver>(&clock_);
    top_.CreateEx(0, nullptr, L"pic", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, 0);
    pic_.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 24, 24), &top_, 0x7000);
    pic_.SetBkColor(kGrey);
    ui_->Pump();
  }
  void TearDown() override {
    pic_.DestroyWindow();
    top_.DestroyWindow();
    ui_.reset();
    ksys::SetClock(nullptr);
  }
  COLORREF At(int x, int y) {
    ui_->Pump();
    return kui::GetWindowSurface(top_.m_hWnd)->GetColor(10 + x, 10 + y);
  }
  CString Path(const char* name) { return CString(kbase::Utf8ToWide((dir_ / name).string())); }

  ksys::ManualClock clock_{SYSTEMTIME{2024, 3, 0, 4, 10, 0, 0, 0}};
  std::unique_ptr<ktest::UiDriver> ui_;
  ktest::TempDir dir_;
  CWnd top_;
  CPictureEx pic_;
};

TEST_F(PictureExTest, FramesPlayForTheirDelaysComposedWithTransparencyAndDisposal) {
  // 4 x 4: frame 0 all red (kept), frame 1 a green 2 x 2 at (1,1) with a transparent corner,
  // restored to the background after it, frame 2 a blue pixel at (3,3), restored to the
  // previous picture after it, frame 3 nothing but transparency.
  std::vector<GifByteType> green = {3, 1, 1, 1};
  WriteGif((dir_ / "anim.dat").string(), 4, 4,
           {{0, 0, 4, 4, Fill(16, 0), 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR},
            {1, 1, 2, 2, green, 0, DISPOSE_BACKGROUND, 3},
            {3, 3, 1, 1, Fill(1, 2), 5, DISPOSE_PREVIOUS, NO_TRANSPARENT_COLOR},
            {0, 0, 1, 1, Fill(1, 3), 1, DISPOSE_DO_NOT, 3}});
  ASSERT_TRUE(pic_.Load(Path("anim.dat")));
  EXPECT_EQ(pic_.GetFrameCount(), 4);
  EXPECT_EQ(pic_.GetSize(), CSize(4, 4));
  EXPECT_EQ(pic_.GetFrameDelay(0), 100u);
  EXPECT_EQ(pic_.GetFrameDelay(1), CPictureEx::kDefaultDelayMs);  // no delay of its own
  EXPECT_EQ(pic_.GetFrameDelay(2), 50u);
  EXPECT_EQ(pic_.GetFrameDelay(3), CPictureEx::kMinDelayMs);      // 10 ms is too fast

  ASSERT_TRUE(pic_.Draw());
  EXPECT_TRUE(pic_.IsPlaying());
  EXPECT_EQ(At(1, 1), kRed);
  EXPECT_EQ(At(5, 5), kGrey);  // the control beyond the picture shows its background
  ui_->Advance(99);
  EXPECT_EQ(pic_.GetCurrentFrame(), 0);
  ui_->Advance(1);
  EXPECT_EQ(pic_.GetCurrentFrame(), 1);
  EXPECT_EQ(At(1, 1), kRed);    // transparent: frame 0 shows through
  EXPECT_EQ(At(2, 2), kGreen);
  ui_->Advance(100);
  EXPECT_EQ(pic_.GetCurrentFrame(), 2);
  EXPECT_EQ(At(2, 2), kGrey);   // the green square went back to the background
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(3, 3), kBlue);
  ui_->Advance(50);
  EXPECT_EQ(pic_.GetCurrentFrame(), 3);
  EXPECT_EQ(At(3, 3), kRed);    // the blue pixel is undone
  ui_->Advance(20);
  EXPECT_EQ(pic_.GetCurrentFrame(), 0);  // loops

  pic_.Stop();
  EXPECT_FALSE(pic_.IsPlaying());
  ui_->Advance(1000);
  EXPECT_EQ(pic_.GetCurrentFrame(), 0);
}

TEST_F(PictureExTest, SinglePictureIsDrawnOnceAndBadFilesLoadNothing) {
  WriteGif((dir_ / "one.gif").string(), 2, 2, {{0, 0, 2, 2, Fill(4, 1), 0, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR}});
  ktest::WriteFile(dir_ / "bad.gif", std::string("GIF89a not really"));

  EXPECT_FALSE(pic_.Draw());  // nothing loaded yet
  ASSERT_TRUE(pic_.Load(Path("ONE.GIF")));  // names as the installation writes them
  EXPECT_FALSE(pic_.IsAnimatedGIF());
  ASSERT_TRUE(pic_.Draw());
  EXPECT_FALSE(pic_.IsPlaying());
  EXPECT_EQ(At(0, 0), kGreen);
  EXPECT_EQ(At(2, 2), kGrey);

  EXPECT_FALSE(pic_.Load(Path("bad.gif")));
  EXPECT_FALSE(pic_.IsGIF());
  EXPECT_FALSE(pic_.Load(Path("missing.gif")));
  EXPECT_FALSE(pic_.Draw());
  EXPECT_EQ(At(0, 0), kGrey);  // the old picture is gone
}

TEST_F(PictureExTest, InterlacedFramesAndFramesPastThePictureEdge) {
  // 3 x 8: an interlaced frame of rows red, green, blue, red, ...; then a green 4 x 4 frame at
  // (1, 6) of which only the 2 x 2 inside the picture shows.
  std::vector<GifByteType> rows;
  for (int y = 0; y < 8; ++y) rows.insert(rows.end(), 3, static_cast<GifByteType>(y % 3));
  GifFrame first{0, 0, 3, 8, rows, 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR};
  first.interlaced = true;
  WriteGif((dir_ / "lace.gif").string(), 3, 8, {first, {1, 6, 4, 4, Fill(16, 1), 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR}});
  ASSERT_TRUE(pic_.Load(Path("lace.gif")));
  ASSERT_TRUE(pic_.Draw());
  const COLORREF byRow[3] = {kRed, kGreen, kBlue};
  for (int y = 0; y < 8; ++y) EXPECT_EQ(At(2, y), byRow[y % 3]) << y;
  ui_->Advance(100);
  EXPECT_EQ(At(0, 7), byRow[7 % 3]);
  EXPECT_EQ(At(1, 6), kGreen);
  EXPECT_EQ(At(2, 7), kGreen);
  EXPECT_EQ(At(3, 7), kGrey);  // beyond the picture
  EXPECT_EQ(At(1, 8), kGrey);
}

TEST_F(PictureExTest, LargePictureOfSmallFramesKeepsOnlyTheFrames) {
  // A 4096 x 4096 picture of 48 one-pixel frames on the diagonal: about a kilobyte of file
  // that once took a whole canvas for every frame (3 GB).
  std::vector<GifFrame> frames;
  for (int i = 0; i < 48; ++i)
    frames.push_back({i, i, 1, 1, Fill(1, static_cast<GifByteType>(i % 3)), 2, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR});
  WriteGif((dir_ / "big.gif").string(), 4096, 4096, frames);
  EXPECT_LT(std::filesystem::file_size(dir_ / "big.gif"), 2000u);
  ASSERT_TRUE(pic_.Load(Path("big.gif")));
  EXPECT_EQ(pic_.GetFrameCount(), 48);
  EXPECT_EQ(pic_.GetSize(), CSize(4096, 4096));
  EXPECT_LT(pic_.GetMemoryBytes(), 16u * 1024);

  // The control shows its 14 x 14 corner, composed from the frames shown so far.
  ASSERT_TRUE(pic_.Draw());
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(1, 1), kGrey);
  ui_->Advance(20 * 20);
  EXPECT_EQ(pic_.GetCurrentFrame(), 20);
  EXPECT_EQ(At(1, 1), kGreen);
  EXPECT_EQ(At(13, 13), kGreen);  // frame 13
  EXPECT_LT(pic_.GetMemoryBytes(), 16u * 1024 + 14 * 14 * 4);

  // A larger control and another background colour: composed again to the same frame.
  pic_.MoveWindow(10, 10, 30, 30);
  pic_.SetBkColor(kDark);
  EXPECT_EQ(At(20, 20), kBlue);  // frame 20, the current one
  EXPECT_EQ(At(21, 21), kDark);  // not shown yet: background
  EXPECT_EQ(At(19, 19), kGreen);
  EXPECT_EQ(At(5, 6), kDark);
  ui_->Advance(20);
  EXPECT_EQ(At(21, 21), kRed);

  // A frame that claims 65535 x 65535 pixels is refused before anything of it is decoded.
  const unsigned char huge[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                               0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
  ktest::WriteFile(dir_ / "huge.gif", std::vector<unsigned char>(std::begin(huge), std::end(huge)));
  EXPECT_FALSE(pic_.Load(Path("huge.gif")));
  EXPECT_EQ(pic_.GetMemoryBytes(), 0u);
}

}  // namespace
