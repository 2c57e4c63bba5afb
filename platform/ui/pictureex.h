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
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"

class CPictureEx : public CStatic {
 public:
  // Frames without a delay of their own, and shorter delays, run at this pace.
  static constexpr UINT kMinDelayMs = 20;
  static constexpr UINT kDefaultDelayMs = 100;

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

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static constexpr UINT_PTR kFrameTimer = 1;
  struct Frame {
    std::vector<std::uint32_t> argb;  // whole canvas, 0xAARRGGBB, alpha 0 or 255
    UINT delayMs = kDefaultDelayMs;
  };
  void PaintFrame(CDC* dc);
  void ScheduleNext();

  std::vector<Frame> m_frames;
  CSize m_size;
  int m_nCurrent = 0;
  bool m_bPlaying = false;
  COLORREF m_clrBackground;
};
