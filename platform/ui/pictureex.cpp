/*
 * Decodes a GIF completely into colour-indexed frames, composes them on a canvas in memory and
 * copies that canvas to the window. Starting playback arms a timer; each tick moves to the next
 * frame, paints it at once and arms the timer again with that frame's delay, while WM_PAINT draws
 * the current frame through the same path. A GIF frame builds on what earlier ones left, so the
 * canvas remembers which frame it shows. Whatever makes its contents stale must reset that number
 * to -1, and the next paint then replays from the first frame.
 */
#include "platform/ui/pictureex.h"

#include <gif_lib.h>

#include <algorithm>

#include "platform/fs/fs.h"
#include "platform/ui/paintdc.h"

namespace {

// Pictures larger than this are refused rather than decoded into a huge canvas.
constexpr int kMaxSide = 4096;

// Lets the unique_ptr in Load close the file on each of its many early returns. The closing error
// is dropped, as the decoding result is already settled.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int err = 0;
    DGifCloseFile(gif, &err);
  }
};

GraphicsControlBlock NoControl() {
  GraphicsControlBlock gcb{};
  // Zero would be a real colour index, so "no transparent colour" must be set explicitly. The
  // delay stays 0, which Load turns into the default.
  gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  return gcb;
}

// The rows of a frame in the order the file stores them: top to bottom, or the four passes of
// an interlaced frame.
template <class Row>
bool ForEachStoredRow(int height, bool interlaced, Row row) {
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      if (!row(y)) return false;
    return true;
  }
  // For a height of 10 the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9: each row
  // once. A row callback that returns false ends the walk at once.
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass])
      if (!row(y)) return false;
  return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPictureEx::CPictureEx() : m_clrBackground(RGB(255, 255, 255)) {}

CPictureEx::~CPictureEx() {
  if (::IsWindow(m_hWnd)) KillTimer(kFrameTimer);
}

COLORREF CPictureEx::SetBkColor(COLORREF color) {
  COLORREF old = m_clrBackground;
  m_clrBackground = color;
  m_shown = -1;  // the canvas holds the old colour behind transparent pixels
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
  return old;
}

UINT CPictureEx::GetFrameDelay(int frame) const {
  if (frame < 0 || frame >= static_cast<int>(m_frames.size())) return 0;
  return m_frames[static_cast<std::size_t>(frame)].delayMs;
}

std::size_t CPictureEx::GetMemoryBytes() const {
  // The canvas exists only after the first paint, so the total grows then. Canvas and saved pixels
  // both take four bytes each.
  std::size_t canvas = m_canvas ? static_cast<std::size_t>(m_canvas->width()) * m_canvas->height() : 0;
  return m_frameBytes + (canvas + m_saved.size()) * sizeof(std::uint32_t);
}

BOOL CPictureEx::Load(LPCTSTR path) {
  // The old picture goes first, so a failed load leaves the control empty rather than showing the
  // previous file.
  UnLoad();
  if (!path) return FALSE;
  const std::string file = kfs::Resolve(std::wstring_view(path));
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(file.c_str(), &err));
  if (!gif) return FALSE;
  const int w = gif->SWidth, h = gif->SHeight;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return FALSE;
  const CRect screen(0, 0, w, h);

  // The file is read record by record so that every frame is checked against what is left of
  // the budget before anything of it is decoded, and only its own rectangle is kept.
  std::size_t left = kMaxDecodedBytes;
  auto spend = [&left](std::size_t n) {
    // Compared before subtracting, because the unsigned remainder would otherwise wrap round to a
    // huge budget.
    if (n > left) return false;
    left -= n;
    return true;
  };
  std::vector<Frame> frames;
  std::vector<Palette> palettes;
  auto addPalette = [&palettes](const ColorMapObject& map) {
    Palette p;
    // Real colours have a zero top byte, for example red 0x12, green 0x34, blue 0x56 gives
    // 0x123456, so none can equal kNoColor.
    p.fill(kNoColor);
    for (int i = 0; i < std::min(map.ColorCount, 256); ++i) {
      const GifColorType& c = map.Colors[i];
      p[static_cast<std::size_t>(i)] = (static_cast<std::uint32_t>(c.Red) << 16) |
                                       (static_cast<std::uint32_t>(c.Green) << 8) | c.Blue;
    }
    palettes.push_back(p);
    // An index rather than a pointer, since later additions may move the vector's storage.
    return static_cast<int>(palettes.size()) - 1;
  };
  // Stays -1 without a global table; a frame that has no table of its own then draws nothing.
  int global = -1;
  if (gif->SColorMap) {
    if (!spend(sizeof(Palette))) return FALSE;
    global = addPalette(*gif->SColorMap);
  }

  GraphicsControlBlock gcb = NoControl();
  bool haveControl = false;  // the first control block before a frame is the frame's
  std::vector<GifPixelType> line;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    // A file that breaks off before its terminator is refused as a whole, even if complete frames
    // were read.
    if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return FALSE;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* data = nullptr;
      if (DGifGetExtension(gif.get(), &code, &data) != GIF_OK) return FALSE;
      // The first byte of an extension block is its length, so the contents start at data + 1.
      if (code == GRAPHICS_EXT_FUNC_CODE && data && !haveControl)
        haveControl = DGifExtensionToGCB(data[0], data + 1, &gcb) == GIF_OK;
      // The remaining sub-blocks must be read to the end, or the next record would be looked for
      // in the middle of this one.
      while (data)
        if (DGifGetExtensionNext(gif.get(), &data) != GIF_OK) return FALSE;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) != GIF_OK) return FALSE;
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0) return FALSE;
    // Every pixel the file declares is decoded, kept or not; the library keeps a record of
    // each frame too.
    if (!spend(static_cast<std::size_t>(d.Width) * static_cast<std::size_t>(d.Height) + sizeof(Frame) +
               sizeof(SavedImage)))
      return FALSE;
    Frame f;
    // A frame wholly outside the picture gets an empty rectangle but is kept, so its delay still
    // counts in the animation.
    f.rect.IntersectRect(CRect(d.Left, d.Top, d.Left + d.Width, d.Top + d.Height), screen);
    if (d.ColorMap) {
      if (!spend(sizeof(Palette))) return FALSE;
      f.palette = addPalette(*d.ColorMap);
    } else {
      f.palette = global;
    }
    f.transparent = gcb.TransparentColor;
    f.disposal = gcb.DisposalMode;
    // The file counts in hundredths of a second: 5 becomes 50 ms, 1 becomes 10 and is raised to
    // 20, and 0 becomes 100.
    f.delayMs = gcb.DelayTime <= 0 ? kDefaultDelayMs : std::max<UINT>(kMinDelayMs, static_cast<UINT>(gcb.DelayTime) * 10);
    const int fw = f.rect.Width(), fh = f.rect.Height();
    f.index.resize(static_cast<std::size_t>(fw) * fh);
    line.resize(static_cast<std::size_t>(d.Width));
    // Every declared row is read, also those cut off, because the compressed data can only be
    // decoded in sequence. A frame at top 90 with 20 rows in a picture 100 high keeps its first
    // ten.
    const bool ok = ForEachStoredRow(d.Height, d.Interlace, [&](int y) {
      if (DGifGetLine(gif.get(), line.data(), d.Width) != GIF_OK) return false;
      const int cy = d.Top + y;
      if (cy >= f.rect.top && cy < f.rect.bottom && fw > 0)
        std::copy_n(line.data() + (f.rect.left - d.Left), fw,
                    f.index.data() + static_cast<std::size_t>(cy - f.rect.top) * fw);
      return true;
    });
    if (!ok) return FALSE;
    frames.push_back(std::move(f));
    // A control block applies to one frame only; its transparency and delay must not carry over to
    // the next.
    gcb = NoControl();
    haveControl = false;
  }
  if (frames.empty()) return FALSE;

  // Members are set only from here on, past the last failure. The size is added up before the
  // vectors are moved away.
  m_frameBytes = palettes.size() * sizeof(Palette) + frames.size() * sizeof(Frame);
  for (const Frame& f : frames) m_frameBytes += f.index.size();
  m_frames = std::move(frames);
  m_palettes = std::move(palettes);
  m_size = CSize(w, h);
  m_nCurrent = 0;
  m_shown = -1;
  // Frame 0 appears with the next WM_PAINT even if Draw is not called.
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
  return TRUE;
}

void CPictureEx::UnLoad() {
  // The timer is stopped before the frames go.
  Stop();
  m_frames.clear();
  m_palettes.clear();
  m_frameBytes = 0;
  m_canvas.reset();
  m_shown = -1;
  m_saved.clear();
  m_savedRect.SetRectEmpty();
  m_size = CSize(0, 0);
  m_nCurrent = 0;
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

BOOL CPictureEx::Draw() {
  if (m_frames.empty()) return FALSE;
  if (IsAnimatedGIF()) {
    // Playback continues from the current frame, so Draw after Stop resumes. Without a window no
    // timer can be set: only the flag changes, and the result is still TRUE.
    m_bPlaying = true;
    ScheduleNext();
  }
  if (::IsWindow(m_hWnd)) {
    CClientDC dc(this);
    PaintFrame(&dc);
  }
  return TRUE;
}

void CPictureEx::Stop() {
  m_bPlaying = false;
  if (::IsWindow(m_hWnd)) KillTimer(kFrameTimer);
}

void CPictureEx::ScheduleNext() {
  // Armed anew for every frame, since each has its own delay.
  if (m_bPlaying && ::IsWindow(m_hWnd)) SetTimer(kFrameTimer, GetFrameDelay(m_nCurrent));
}

void CPictureEx::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kFrameTimer) {
    CStatic::OnTimer(nIDEvent);
    return;
  }
  // Makes the timer fire once per arming, so slow painting cannot pile up ticks.
  KillTimer(kFrameTimer);
  if (!m_bPlaying || m_frames.size() < 2) return;
  // Wraps to the start: after frame 4 of five comes frame 0.
  m_nCurrent = (m_nCurrent + 1) % static_cast<int>(m_frames.size());
  {
    // The block ends the DC's life, and so reports the changed surface, before the next tick is
    // scheduled.
    CClientDC dc(this);
    PaintFrame(&dc);
  }
  ScheduleNext();
}

// Draws one frame over the canvas. The canvas must exist and, unless frame is 0, must show exactly
// frame - 1, because that frame's disposal is carried out first.
void CPictureEx::StepTo(int frame) {
  kgdi::Surface& c = *m_canvas;
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  const std::uint32_t back = kgdi::ToPixel(m_clrBackground);
  const CRect bounds = c.Bounds();
  auto fill = [&](const CRect& r) {
    for (int y = r.top; y < r.bottom; ++y) std::fill(c.Row(y) + r.left, c.Row(y) + r.right, back);
  };
  if (frame == 0) {
    fill(bounds);  // every round starts on an empty picture
  } else {
    // What the frame before leaves for this one.
    const Frame& before = m_frames[static_cast<std::size_t>(frame - 1)];
    CRect r;
    r.IntersectRect(before.rect, bounds);
    if (before.disposal == DISPOSE_BACKGROUND) {
      fill(r);
    } else if (before.disposal == DISPOSE_PREVIOUS) {
      // If the frame before lay outside the canvas, nothing was saved and the rectangle is empty,
      // so the loop does not run.
      const int sw = m_savedRect.Width();
      for (int y = m_savedRect.top; y < m_savedRect.bottom; ++y)
        std::copy_n(m_saved.data() + static_cast<std::size_t>(y - m_savedRect.top) * sw, sw,
                    c.Row(y) + m_savedRect.left);
    }
  }
  // Dropped only after the restore above and before this frame may save its own background.
  m_saved.clear();
  m_savedRect.SetRectEmpty();

  const Frame& f = m_frames[static_cast<std::size_t>(frame)];
  CRect r;
  if (!r.IntersectRect(f.rect, bounds)) {
    // Counts as shown although nothing is drawn, so that the next frame can still follow in one
    // step.
    m_shown = frame;
    return;
  }
  // Saved before drawing, as these pixels are put back when the next frame is stepped to.
  if (f.disposal == DISPOSE_PREVIOUS) {
    m_savedRect = r;
    m_saved.resize(static_cast<std::size_t>(r.Width()) * r.Height());
    for (int y = r.top; y < r.bottom; ++y)
      std::copy_n(c.Row(y) + r.left, r.Width(), m_saved.data() + static_cast<std::size_t>(y - r.top) * r.Width());
  }
  if (f.palette >= 0) {
    const Palette& p = m_palettes[static_cast<std::size_t>(f.palette)];
    const int fw = f.rect.Width();
    for (int y = r.top; y < r.bottom; ++y) {
      // Rows are as wide as the frame's rectangle, not as the part drawn. A frame 50 wide at x =
      // 10 on a canvas 40 wide draws 30 pixels a row but still advances 50 indexes.
      const std::uint8_t* src =
          f.index.data() + static_cast<std::size_t>(y - f.rect.top) * fw + (r.left - f.rect.left);
      std::uint32_t* dst = c.Row(y) + r.left;
      for (int x = 0; x < r.Width(); ++x) {
        if (src[x] == f.transparent || p[src[x]] == kNoColor) continue;
        dst[x] = p[src[x]];
      }
    }
  }
  m_shown = frame;
}

void CPictureEx::Compose(int target, CSize visible) {
  if (!m_canvas || m_canvas->width() != visible.cx || m_canvas->height() != visible.cy) {
    // A change in the visible size discards the canvas, so the frames are replayed at the new
    // size.
    m_canvas = std::make_shared<kgdi::Surface>(visible.cx, visible.cy);
    m_shown = -1;
  }
  if (target == m_shown) return;
  if (m_shown >= 0 && target == m_shown + 1) {
    StepTo(target);
    return;
  }
  // Frame 0 clears the canvas, so replay needs no preparation. When the animation wraps, target is
  // 0 and this is a single step; after a colour change at frame 7 it is eight.
  for (int i = 0; i <= target; ++i) StepTo(i);
}

void CPictureEx::PaintFrame(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // Only the part of the picture the control shows is composed and copied.
  const CSize visible = m_frames.empty() ? CSize(0, 0)
                                         : CSize(std::clamp(client.Width(), 0, m_size.cx),
                                                 std::clamp(client.Height(), 0, m_size.cy));
  // Covers both no picture and an empty client area, so Compose is never asked for an empty canvas
  // or a missing frame.
  if (visible.cx == 0 || visible.cy == 0) {
    dc->FillSolidRect(&client, m_clrBackground);
    return;
  }
  Compose(m_nCurrent, visible);
  // The right strip takes the full height and the bottom strip only the picture's width, so they
  // do not overlap. A picture of 100 by 80 in a client of 60 by 90 needs just a bottom strip of 10
  // rows.
  if (client.Width() > visible.cx)
    dc->FillSolidRect(visible.cx, 0, client.Width() - visible.cx, client.Height(), m_clrBackground);
  if (client.Height() > visible.cy)
    dc->FillSolidRect(0, visible.cy, visible.cx, client.Height() - visible.cy, m_clrBackground);
  CBitmap bmp;
  if (!bmp.Attach(m_canvas)) return;
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(&bmp);
  dc->BitBlt(0, 0, visible.cx, visible.cy, &mem, 0, 0, SRCCOPY);
  // The bitmap is taken out of the memory DC before either of them is destroyed.
  mem.SelectObject(old);
}

void CPictureEx::OnPaint() {
  CPaintDC dc(this);
  PaintFrame(&dc);
}

// Reports the background as erased without drawing: PaintFrame covers the whole client area
// itself, and filling it first would cause flicker.
BOOL CPictureEx::OnEraseBkgnd(CDC*) { return TRUE; }

void CPictureEx::OnDestroy() {
  // The timer is killed while the window still exists. The picture itself stays loaded.
  Stop();
  CStatic::OnDestroy();
}
