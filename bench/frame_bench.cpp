// One full console frame as the screens draw it: into a 1280 x 768 memory bitmap, a background
// and a top bar (24-bit bottom-up pictures, 1:1), 96 skin-sized buttons, 40 stretched cells of
// a strip, about 50 texts (captions, names, clock), then the whole bitmap copied to the window's
// surface. Target: under 4 ms a frame on a 2-core machine.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gdi/gdi.h"

namespace {

// An uncompressed picture that owns its header and pixels and draws straight from them, so no
// source DC or bitmap object is needed for each one.
struct Picture {
  BITMAPINFO bmi{};
  std::vector<BYTE> bits;
  Picture(int w, int h, int seed) {
    bmi.bmiHeader.biSize = 40;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    // DIB rows are padded to a multiple of 4 bytes: a 94-pixel row takes 282 bytes and is stored
    // in 284.
    int stride = (w * 3 + 3) & ~3;
    bits.resize(static_cast<std::size_t>(stride) * h);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i * 7 + seed);
  }
  int w() const { return bmi.bmiHeader.biWidth; }
  int h() const { return bmi.bmiHeader.biHeight; }
  void Draw(CDC& dc, int x, int y) const {
    dc.StretchDIBits(x, y, w(), h(), 0, 0, w(), h(), bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
  }
  void DrawPart(CDC& dc, CRect d, CRect s) const {
    dc.StretchDIBits(d.left, d.top, d.Width(), d.Height(), s.left, s.top, s.Width(), s.Height(), bits.data(), &bmi,
                     DIB_RGB_COLORS, SRCCOPY);
  }
};

void BM_FullFrame(benchmark::State& state) {
  auto window = std::make_shared<kgdi::Surface>(1280, 768);
  CDC screen;
  screen.AttachToSurface(window, CPoint(0, 0), window->Bounds());
  CDC mem;
  CBitmap frame;
  mem.CreateCompatibleDC(&screen);
  frame.CreateCompatibleBitmap(&screen, 1280, 768);
  // Selected before the loop so that every draw lands in the 1280 x 768 frame and not in the
  // memory DC's default bitmap.
  mem.SelectObject(&frame);

  // The two large pictures tile the frame exactly: 87 + 681 = 768 rows, so each pass overwrites
  // the whole previous one.
  const Picture topBar(1280, 87, 1), background(1280, 681, 2), button(94, 44, 3), numerals(200, 20, 4);
  CFont caption, names;
  LOGFONT lf{};
  lf.lfHeight = 17;
  lf.lfWeight = 600;
  lf.lfCharSet = DEFAULT_CHARSET;
  wcscpy(lf.lfFaceName, L"Microsoft Sans Serif");
  caption.CreateFontIndirect(&lf);
  names.CreatePointFont(90, L"Microsoft Sans Serif");
  const CString texts[5] = {L"Start Chime", L"Zone 12 Lobby", L"\uBC29\uC1A1 \uAD6C\uC5ED 3", L"BGM Source 1",
                            L"2026-03-02 09:00:00"};

  for (auto _ : state) {
    // Shrinking drops source rows instead of blending them; only the strip cells below need it,
    // going from 20 rows to 12.
    mem.SetStretchBltMode(COLORONCOLOR);
    topBar.Draw(mem, 0, 0);
    background.Draw(mem, 0, 87);
    // Twelve to a row, eight rows: the last button (i = 95) starts at 1120, 610 and ends inside
    // the frame.
    for (int i = 0; i < 96; ++i) button.Draw(mem, 20 + (i % 12) * 100, 120 + (i / 12) * 70);
    for (int i = 0; i < 40; ++i)
      numerals.DrawPart(mem, CRect(900 + (i % 10) * 20, 20 + (i / 10) * 15, 920 + (i % 10) * 20, 32 + (i / 10) * 15),
                        CRect((i % 10) * 20, 0, (i % 10) * 20 + 20, 20));
    mem.SetBkMode(TRANSPARENT);
    for (int i = 0; i < 50; ++i) {
      mem.SelectObject(i % 2 ? &caption : &names);
      mem.SetTextColor(i % 3 ? RGB(250, 250, 250) : RGB(88, 88, 88));
      // The same grid as the buttons, so each text is blended over button pixels already drawn.
      CRect r(20 + (i % 12) * 100, 124 + (i / 12) * 70, 114 + (i % 12) * 100, 164 + (i / 12) * 70);
      mem.DrawText(texts[i % 5], &r, i % 4 ? DT_CENTER | DT_SINGLELINE : DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
    screen.BitBlt(0, 0, 1280, 768, &mem, 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(window->data());
  }
  // An inverted rate is time divided by iterations: 500 frames in 1.5 s give 0.003 s, or 3 ms.
  state.counters["ms_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

}  // namespace
