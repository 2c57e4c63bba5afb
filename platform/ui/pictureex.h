#pragma once
// The animated picture control: a static control that shows a GIF file (by content, whatever its
// name ends in). A picture of several frames plays on the control's own timer, each frame for
// its delay, looping, until it is stopped; a single picture is drawn once. Transparent pixels
// show the control's background colour.
//
//   CPictureEx anim;
//   anim.Create(L"", WS_CHILD | WS_VISIBLE, CRect(121, 36, 150, 65), this, 0x7000);
//   if (anim.Load(path)) anim.Draw();   // starts the animation
//   anim.Stop();
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/ui/controls.h"

class CPictureEx : public CStatic {
 public:
  // Frames without a delay of their own, and shorter delays, run at this pace.
  static constexpr UINT kMinDelayMs = 20;
  static constexpr UINT kDefaultDelayMs = 100;
  // A picture whose frames take more than this to decode (a byte a pixel of every frame as the
  // file declares it, plus the colour tables) is refused.
  static constexpr std::size_t kMaxDecodedBytes = 64u << 20;

  CPictureEx();
  ~CPictureEx() override;

  // Reads the picture; FALSE (and nothing loaded) when the file is missing or no GIF.
  BOOL Load(LPCTSTR path);
  // Stops and forgets the picture.
  void UnLoad();
  // Starts the animation of a picture of several frames; draws a single picture once. FALSE
  // when nothing is loaded.
  BOOL Draw();
  // Stops the animation on the frame it shows.
  void Stop();

  BOOL IsGIF() const { return !m_frames.empty(); }
  BOOL IsAnimatedGIF() const { return m_frames.size() > 1; }
  BOOL IsPlaying() const { return m_bPlaying; }
  int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
  int GetCurrentFrame() const { return m_nCurrent; }
  CSize GetSize() const { return m_size; }
  // The delay of a frame in milliseconds, as played.
  UINT GetFrameDelay(int frame) const;
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return m_clrBackground; }
  // Bytes the loaded picture holds: its frames, colour tables and the canvas it paints from.
  std::size_t GetMemoryBytes() const;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static constexpr UINT_PTR kFrameTimer = 1;
  // A colour table as surface pixels; kNoColor for indexes the file's table does not have.
  using Palette = std::array<std::uint32_t, 256>;
  static constexpr std::uint32_t kNoColor = 0xFFFFFFFFu;
  // One frame as the file gives it: only its own rectangle (cut to the picture), as colour
  // indexes, drawn over what the frames before it left.
  struct Frame {
    CRect rect;
    std::vector<std::uint8_t> index;  // rect.Width() a row
    int palette = -1;                 // into m_palettes; -1: no colours, nothing drawn
    int transparent = -1;             // the index that leaves the pixel below
    int disposal = 0;                 // what the frame leaves for the next one
    UINT delayMs = kDefaultDelayMs;
  };
  void PaintFrame(CDC* dc);
  void ScheduleNext();
  // Brings the canvas (the top-left `visible` part of the picture, in screen pixels with the
  // background colour behind transparent ones) to frame `target`: one step from the frame it
  // shows, otherwise replayed from the first frame.
  void Compose(int target, CSize visible);
  void StepTo(int frame);

  std::vector<Frame> m_frames;
  std::vector<Palette> m_palettes;
  std::size_t m_frameBytes = 0;
  CSize m_size;
  int m_nCurrent = 0;
  bool m_bPlaying = false;
  COLORREF m_clrBackground;

  std::shared_ptr<kgdi::Surface> m_canvas;
  int m_shown = -1;  // the frame the canvas shows; -1 none
  CRect m_savedRect;  // what the shown frame covers and gives back after it ("previous")
  std::vector<std::uint32_t> m_saved;
};
