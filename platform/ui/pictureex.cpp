#include "platform/ui/pictureex.h"

#include <gif_lib.h>

#include <algorithm>

#include "platform/fs/fs.h"
#include "platform/ui/paintdc.h"

namespace {

// Pictures larger than this are refused rather than decoded into a huge canvas.
constexpr int kMaxSide = 4096;

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int err = 0;
    DGifCloseFile(gif, &err);
  }
};

std::uint32_t Opaque(const GifColorType& c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(c.Red) << 16) | (static_cast<std::uint32_t>(c.Green) << 8) |
         c.Blue;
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
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
  return old;
}

UINT CPictureEx::GetFrameDelay(int frame) const {
  if (frame < 0 || frame >= static_cast<int>(m_frames.size())) return 0;
  return m_frames[static_cast<std::size_t>(frame)].delayMs;
}

BOOL CPictureEx::Load(LPCTSTR path) {
  UnLoad();
  if (!path) return FALSE;
  const std::string file = kfs::Resolve(std::wstring_view(path));
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(file.c_str(), &err));
  if (!gif || DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount <= 0) return FALSE;
  const int w = gif->SWidth, h = gif->SHeight;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return FALSE;

  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(w) * h, 0);
  std::vector<Frame> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), i, &gcb);
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    std::vector<std::uint32_t> before;
    if (gcb.DisposalMode == DISPOSE_PREVIOUS) before = canvas;
    if (map && image.RasterBits) {
      for (int y = 0; y < d.Height; ++y) {
        const int cy = d.Top + y;
        if (cy < 0 || cy >= h) continue;
        for (int x = 0; x < d.Width; ++x) {
          const int cx = d.Left + x;
          if (cx < 0 || cx >= w) continue;
          const int index = image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
          if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
          canvas[static_cast<std::size_t>(cy) * w + cx] = Opaque(map->Colors[index]);
        }
      }
    }
    Frame f;
    f.argb = canvas;
    f.delayMs = gcb.DelayTime <= 0 ? kDefaultDelayMs : std::max<UINT>(kMinDelayMs, static_cast<UINT>(gcb.DelayTime) * 10);
    frames.push_back(std::move(f));
    // What the frame leaves for the next one.
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = std::max(0, d.Top); y < std::min(h, d.Top + d.Height); ++y)
        for (int x = std::max(0, d.Left); x < std::min(w, d.Left + d.Width); ++x)
          canvas[static_cast<std::size_t>(y) * w + x] = 0;
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
      canvas = std::move(before);
    }
  }
  m_frames = std::move(frames);
  m_size = CSize(w, h);
  m_nCurrent = 0;
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
  return TRUE;
}

void CPictureEx::UnLoad() {
  Stop();
  m_frames.clear();
  m_size = CSize(0, 0);
  m_nCurrent = 0;
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

BOOL CPictureEx::Draw() {
  if (m_frames.empty()) return FALSE;
  if (IsAnimatedGIF()) {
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
  if (m_bPlaying && ::IsWindow(m_hWnd)) SetTimer(kFrameTimer, GetFrameDelay(m_nCurrent));
}

void CPictureEx::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kFrameTimer) {
    CStatic::OnTimer(nIDEvent);
    return;
  }
  KillTimer(kFrameTimer);
  if (!m_bPlaying || m_frames.size() < 2) return;
  m_nCurrent = (m_nCurrent + 1) % static_cast<int>(m_frames.size());
  {
    CClientDC dc(this);
    PaintFrame(&dc);
  }
  ScheduleNext();
}

void CPictureEx::PaintFrame(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, m_clrBackground);
  if (m_frames.empty()) return;
  const Frame& f = m_frames[static_cast<std::size_t>(m_nCurrent)];
  const std::uint32_t back = kgdi::ToPixel(m_clrBackground);
  std::vector<std::uint32_t> bits(f.argb.size());
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (f.argb[i] >> 24) ? (f.argb[i] & 0xFFFFFF) : back;
  CBitmap bmp;
  if (!bmp.CreateBitmap(m_size.cx, m_size.cy, 1, 32, bits.data())) return;
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(&bmp);
  dc->BitBlt(0, 0, m_size.cx, m_size.cy, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

void CPictureEx::OnPaint() {
  CPaintDC dc(this);
  PaintFrame(&dc);
}

BOOL CPictureEx::OnEraseBkgnd(CDC*) { return TRUE; }

void CPictureEx::OnDestroy() {
  Stop();
  CStatic::OnDestroy();
}
