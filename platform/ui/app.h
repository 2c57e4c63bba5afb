#pragma once
// The application, document, frame and view classes, as far as the programs use them: one
// application object whose InitInstance builds the main window, a single-document template that
// creates an empty document, the main frame and its one view, and the message loop.
//
//   class CMyApp : public CWinAppEx { public: BOOL InitInstance() override; };
//   CMyApp theApp;
//   int main(int argc, char** argv) { return kpresent::RunApp(argc, argv); }  // platform/present
#include <memory>
#include <vector>

#include "platform/ui/paintdc.h"
#include "platform/ui/wnd.h"

class CDocTemplate;
class CFrameWnd;
class CView;
class CMenu;

class CDocument {
 public:
  CDocument();
  virtual ~CDocument();
  virtual BOOL OnNewDocument() { return TRUE; }
  virtual void OnCloseDocument();
  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const wchar_t* title) { m_strTitle = title ? title : L""; }
  void AddView(CView* view);
  void RemoveView(CView* view);
  void UpdateAllViews(CView* sender, LPARAM hint = 0, void* hintObject = nullptr);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  CString m_strTitle;
  CDocTemplate* m_pDocTemplate = nullptr;
  std::vector<CView*> m_viewList;
};

struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

class CView : public CWnd {
 public:
  CView();
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject);
  virtual void OnPrepareDC(CDC* dc, void* printInfo = nullptr);
  virtual void OnDraw(CDC* dc) = 0;
  void PostNcDestroy() override;

  CDocument* m_pDocument = nullptr;

 protected:
  afx_msg void OnPaint();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

constexpr int MM_TEXT = 1;

// A view whose content may be larger than its window; the programs' views fit their window, so
// the scroll position only moves the drawing origin.
class CScrollView : public CView {
 public:
  void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = SIZE(), const SIZE& line = SIZE());
  CPoint GetScrollPosition() const { return m_scroll; }
  void ScrollToPosition(POINT pt);
  CSize GetTotalSize() const { return m_total; }
  void OnPrepareDC(CDC* dc, void* printInfo = nullptr) override;

 protected:
  CSize m_total;
  CPoint m_scroll;
  int m_nMapMode = MM_TEXT;
};

class CFrameWnd : public CWnd {
 public:
  CFrameWnd();
  ~CFrameWnd() override;
  using CWnd::Create;  // the general form stays callable beside this class's own
  BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style = WS_OVERLAPPEDWINDOW,
              const RECT& rect = CRect(0, 0, 0, 0), CWnd* parent = nullptr, const wchar_t* menuName = nullptr,
              DWORD exStyle = 0, CCreateContext* context = nullptr);
  virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  virtual void RecalcLayout(BOOL notify = TRUE);
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view) { m_pViewActive = view; }
  CDocument* GetActiveDocument() const { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }
  BOOL SetMenu(CMenu*) { return TRUE; }
  CMenu* GetMenu() const { return nullptr; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnEndSession(BOOL ending);
  DECLARE_MESSAGE_MAP()

  CView* m_pViewActive = nullptr;
  CCreateContext* m_pContext = nullptr;
};

class CDocTemplate {
 public:
  CDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
  virtual ~CDocTemplate();
  // Creates the document, the frame and its view; runs the view's first update.
  virtual CDocument* OpenDocumentFile(const wchar_t* path, BOOL makeVisible = TRUE);
  UINT m_nIDResource;

 protected:
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  std::vector<std::unique_ptr<CDocument>> m_docs;
};

class CSingleDocTemplate : public CDocTemplate {
 public:
  using CDocTemplate::CDocTemplate;
};

class CCommandLineInfo {
 public:
  enum { FileNew, FileOpen, FileNothing } m_nShellCommand = FileNew;
  CString m_strFileName;
};

class CWinApp {
 public:
  explicit CWinApp(const wchar_t* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return m_nExitCode; }
  // The message loop: runs until WM_QUIT; returns ExitInstance's value.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnIdle(LONG count) { return FALSE; }

  void AddDocTemplate(CDocTemplate* t);
  void OnFileNew();
  void ParseCommandLine(CCommandLineInfo& info);
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  void SetRegistryKey(const wchar_t*) {}
  void LoadStdProfileSettings(UINT = 4) {}

  CWnd* m_pMainWnd = nullptr;
  CString m_pszAppName;  // the application's title
  CString m_lpCmdLine;
  HINSTANCE m_hInstance = nullptr;
  int m_nExitCode = 0;

 private:
  std::vector<std::unique_ptr<CDocTemplate>> templates_;
};

class CWinAppEx : public CWinApp {
 public:
  using CWinApp::CWinApp;
};

CWinApp* AfxGetApp();
// Runs the application object: InitInstance, the loop, ExitInstance. The presenter is the
// caller's business (kpresent::RunApp starts one around this).
int AfxWinMain(int argc, char** argv);

// Start-up calls of the framework that have nothing to do here.
inline BOOL AfxOleInit() { return TRUE; }
inline BOOL AfxSocketInit(void* = nullptr) { return TRUE; }
inline void AfxEnableControlContainer() {}
struct INITCOMMONCONTROLSEX {
  DWORD dwSize = 0;
  DWORD dwICC = 0;
};
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
