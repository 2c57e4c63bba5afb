// The animated picture control: GIF frames composed with their transparency and disposal, each
// frame shown for its delay on the control's timer, stopping, single pictures and bad files.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/sys/clock.h"
#include "platform/testkit/testkit.h"
#include "platform/testkit/ui_driver.h"
#include "platform/ui/pictureex.h"
#include "platform/ui/uihost.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kGrey = RGB(40, 40, 40);

struct GifFrame {
  int left, top, width, height;
  std::vector<GifByteType> pixels;  // palette indexes: 0 red, 1 green, 2 blue, 3 transparent where asked
  int delay;                        // hundredths of a second
  int disposal;
  int transparent;
};

// Writes a GIF of the frames with the palette red, green, blue, white.
void WriteGif(const std::string& path, int width, int height, const std::vector<GifFrame>& frames) {
  int err = 0;
  GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
  ASSERT_NE(g, nullptr);
  const GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  g->SWidth = width;
  g->SHeight = height;
  g->SColorResolution = 8;
  g->SBackGroundColor = 0;
  g->SColorMap = GifMakeMapObject(4, colors);
  for (const GifFrame& f : frames) {
    SavedImage* image = GifMakeSavedImage(g, nullptr);
    image->ImageDesc.Left = f.left;
    image->ImageDesc.Top = f.top;
    image->ImageDesc.Width = f.width;
    image->ImageDesc.Height = f.height;
    image->ImageDesc.Interlace = false;
    image->ImageDesc.ColorMap = nullptr;
    image->RasterBits = static_cast<GifByteType*>(std::malloc(f.pixels.size()));
    std::memcpy(image->RasterBits, f.pixels.data(), f.pixels.size());
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = f.disposal;
    gcb.DelayTime = f.delay;
    gcb.TransparentColor = f.transparent;
    EGifGCBToSavedExtension(&gcb, g, g->ImageCount - 1);
  }
  ASSERT_EQ(EGifSpew(g), GIF_OK);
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

}  // namespace
