#pragma once
// The operation screen (child 1280 of the main view, (0,87)-(1280,768)), created at the end of
// the first configuration download. Its panels come with the operation screen itself; until then
// it is an empty window that takes the link.
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CManagerWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1280;
  CManagerWnd();
  ~CManagerWnd() override;

  // Takes the link and becomes the window the link reports console frames to.
  void SetNetwork(CNetwork_Wnd* pNetwork);
  // Builds the panels once.
  void CreatePanels();
  // The screen's own picture in the main view's drawing.
  void DrawScreen(CDC* pDC);

  CNetwork_Wnd* m_pNetwork;
  CRect m_rcWindow;

 protected:
  DECLARE_MESSAGE_MAP()
};
