// Application, single-document template, main frame and view.
#include "platform/ui/app.h"

#include <algorithm>

#include "platform/base/codepage.h"
#include "platform/ui/uihost.h"
#include "platform/ui/dialog.h"
#include "platform/ui/internal.h"

namespace kui::detail {
// Run hands over a function that captures the application object and replaces it with nullptr when
// the loop ends.
void SetAppPreTranslate(std::function<BOOL(MSG*)> fn);
}

namespace {
// The application object constructed last; not owned, and null before the first one and after its
// end.
CWinApp* g_app = nullptr;
}

// ---- document -------------------------------------------------------------------------------------
CDocument::CDocument() = default;
CDocument::~CDocument() = default;
void CDocument::OnCloseDocument() {}
// Adding a view twice keeps one list entry. The list holds plain pointers and does not own the
// views.
void CDocument::AddView(CView* view) {
  if (std::find(m_viewList.begin(), m_viewList.end(), view) == m_viewList.end()) m_viewList.push_back(view);
  view->m_pDocument = this;
}
// The back pointer is cleared only if it still names this document, so a view that has since
// joined another one keeps it.
void CDocument::RemoveView(CView* view) {
  std::erase(m_viewList, view);
  if (view->m_pDocument == this) view->m_pDocument = nullptr;
}
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, void* hintObject) {
  // Works on a copy, because an OnUpdate may add or remove views and so change the list. The views
  // in the copy must stay alive until the loop ends.
  auto views = m_viewList;
  for (CView* v : views)
    if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

// ---- view -----------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CView::CView() = default;
// Leaves the document's list, so the document has to be alive still when its view is deleted.
CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The creation parameter is read as a CCreateContext, so whoever creates a view passes one or
  // null. Without a document in it the view stays unattached.
  if (cs && cs->lpCreateParams) {
    auto* ctx = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
  }
  return 0;
}

void CView::OnDestroy() {
  // The view deletes itself once its window is gone; the frame must not keep it as its active
  // view.
  if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()); frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr);
  CWnd::OnDestroy();
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, void*) { Invalidate(TRUE); }
void CView::OnPrepareDC(CDC*, void*) {}

void CView::OnPaint() {
  CPaintDC dc(this);
  // Runs before OnDraw so that a scrolled view has its origin moved by the time it draws.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

// The view owns itself: it must come from new, and nobody else deletes it once it has a window.
void CView::PostNcDestroy() { delete this; }

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE&, const SIZE&) {
  m_nMapMode = mapMode;
  m_total = total;
  // Passes the current position through the limits again, as a smaller total can leave it out of
  // range.
  ScrollToPosition(m_scroll);
}

void CScrollView::ScrollToPosition(POINT pt) {
  CRect c;
  GetClientRect(&c);
  // Limits the position to 0 up to the part that does not fit: a total of 1000 in a client width
  // of 300 turns 900 into 700. Content smaller than the window gives 0.
  pt.x = std::max<LONG>(0, std::min<LONG>(pt.x, std::max<LONG>(0, m_total.cx - c.Width())));
  pt.y = std::max<LONG>(0, std::min<LONG>(pt.y, std::max<LONG>(0, m_total.cy - c.Height())));
  if (pt == m_scroll) return;
  m_scroll = pt;
  Invalidate(TRUE);
}

void CScrollView::OnPrepareDC(CDC* dc, void* printInfo) {
  CView::OnPrepareDC(dc, printInfo);
  // With a scroll position of 50 the origin lies at -50, so content at x 50 appears at the left
  // edge.
  if (dc) dc->SetViewportOrg(-m_scroll.x, -m_scroll.y);
}

// ---- frame ----------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_ENDSESSION()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CFrameWnd::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       const wchar_t*, DWORD exStyle, CCreateContext* context) {
  m_pContext = context;
  CRect r = rect;
  // An all-zero rectangle, which LoadFrame passes, stands for the default size.
  if (r.IsRectNull()) r = CRect(0, 0, 800, 600);
  // FWS_ADDTOTITLE is a flag of the frame classes only and is taken out before the window is made.
  BOOL ok = CreateEx(exStyle, className, windowName, style & ~FWS_ADDTOTITLE, r.left, r.top, r.Width(), r.Height(),
                     parent ? parent->m_hWnd : nullptr, 0, context);
  m_pContext = nullptr;
  return ok;
}

BOOL CFrameWnd::LoadFrame(UINT, DWORD style, CWnd* parent, CCreateContext* context) {
  CWinApp* app = AfxGetApp();
  // The resource id is not used; the title comes from the application object, or is empty without
  // one.
  return Create(nullptr, app ? app->m_pszAppName.GetString() : L"", style, CRect(0, 0, 0, 0), parent, nullptr, 0, context);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* ctx = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (ctx && ctx->m_pNewViewClass && ctx->m_pNewViewClass->m_pfnCreateWnd) {
    CWnd* w = ctx->m_pNewViewClass->m_pfnCreateWnd();
    auto* view = dynamic_cast<CView*>(w);
    // A class that is not a view makes the creation of the frame fail; the object has no window
    // yet and is deleted directly.
    if (!view) {
      delete w;
      return -1;
    }
    CRect c;
    GetClientRect(&c);
    // The pane id is how RecalcLayout finds the view again, and ctx is how the view's OnCreate
    // finds its document.
    if (!view->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, c, this, AFX_IDW_PANE_FIRST, ctx)) return -1;
    m_pViewActive = view;
  }
  return 0;
}

void CFrameWnd::RecalcLayout(BOOL) {
  // Size messages can arrive before the view exists, so a missing child is skipped.
  if (CWnd* view = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST))) {
    CRect c;
    GetClientRect(&c);
    view->MoveWindow(&c);
  }
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnEndSession(BOOL ending) {
  if (ending) DestroyWindow();
}

void CFrameWnd::PostNcDestroy() {
  // The main window's end is the application's end.
  CWinApp* app = AfxGetApp();
  // Either record may name this frame: OpenDocumentFile sets both, while InitInstance may have set
  // only the application's.
  if (AfxGetMainWnd() == this || (app && app->m_pMainWnd == this)) {
    if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    AfxSetMainWnd(nullptr);
    ::PostQuitMessage(0);
  }
  // Frames must come from new. Both main window pointers were cleared above so that neither
  // outlives the object.
  delete this;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
  // With a document every view attached to it is updated, from a copy of the list; without one
  // only the active view. This comes before the frame is shown.
  if (doc)
    for (CView* v : std::vector<CView*>(doc->m_viewList)) v->OnInitialUpdate();
  else if (m_pViewActive)
    m_pViewActive->OnInitialUpdate();
  if (makeVisible && ::IsWindow(m_hWnd)) {
    ShowWindow(SW_SHOW);
    UpdateWindow();
  }
}

// ---- document template ----------------------------------------------------------------------------
CDocTemplate::CDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : m_nIDResource(idResource), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() = default;

// The path is ignored: the result is a new, empty document. LoadFrame creates the window, whose
// OnCreate makes the view and attaches it to the document, so the context has to be filled before
// that call.
CDocument* CDocTemplate::OpenDocumentFile(const wchar_t*, BOOL makeVisible) {
  if (!m_pDocClass || !m_pDocClass->m_pfnCreateDoc || !m_pFrameClass || !m_pFrameClass->m_pfnCreateWnd) return nullptr;
  std::unique_ptr<CDocument> doc(m_pDocClass->m_pfnCreateDoc());
  if (!doc) return nullptr;
  doc->m_pDocTemplate = this;
  CWnd* w = m_pFrameClass->m_pfnCreateWnd();
  auto* frame = dynamic_cast<CFrameWnd*>(w);
  if (!frame) {
    delete w;
    return nullptr;
  }
  CCreateContext ctx;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pCurrentDoc = doc.get();
  ctx.m_pNewDocTemplate = this;
  ctx.m_pCurrentFrame = frame;
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) {
    // A frame that failed to create deleted itself in PostNcDestroy only if it had a window.
    if (!frame->m_hWnd) delete frame;
    return nullptr;
  }
  CWinApp* app = AfxGetApp();
  // Only the first frame becomes the main window, and it does so before OnNewDocument runs.
  if (app && !app->m_pMainWnd) {
    app->m_pMainWnd = frame;
    AfxSetMainWnd(frame);
  }
  if (!doc->OnNewDocument()) {
    // The frame goes while doc is still alive, since its view calls back into the document as it
    // is deleted. If it became the main window above, this also posts the quit message.
    frame->DestroyWindow();
    return nullptr;
  }
  frame->InitialUpdateFrame(doc.get(), makeVisible);
  CDocument* d = doc.get();
  // From here the template owns the document and the caller gets a plain pointer.
  m_docs.push_back(std::move(doc));
  return d;
}

// ---- application ----------------------------------------------------------------------------------
CWinApp::CWinApp(const wchar_t* appName) {
  if (appName) m_pszAppName = appName;
  // The object has to exist before AfxWinMain runs, which returns -1 when none has registered
  // itself.
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

int CWinApp::Run() {
  kui::detail::SetAppPreTranslate([this](MSG* m) { return PreTranslateMessage(m); });
  kui::detail::SetEndSessionThread(::GetCurrentThreadId());
  LONG idle = 0;
  bool endSessionSent = false;
  for (;;) {
    // The request stays set until ClearEndSession after the loop; the flag keeps it from being
    // delivered on every turn.
    if (!endSessionSent && kui::EndSessionRequested()) {
      // Here, outside every modal loop (each ended at the request): the main window ends the
      // program its own way; without one the loop ends.
      endSessionSent = true;
      if (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd))
        ::SendMessage(m_pMainWnd->m_hWnd, WM_ENDSESSION, TRUE, 0);
      else
        ::PostQuitMessage(0);
    }
    MSG m;
    if (!::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      // OnIdle runs with a rising count while it returns TRUE. The queue is not looked at in
      // between, so an override must return FALSE for messages to go on.
      while (OnIdle(idle++)) {
      }
    }
    // WM_QUIT ends the loop, and its parameter becomes the exit code that ExitInstance returns by
    // default.
    if (!::GetMessage(&m)) {
      m_nExitCode = static_cast<int>(m.wParam);
      break;
    }
    idle = 0;
    // A message consumed here, such as by the application's PreTranslateMessage, is neither
    // translated nor dispatched.
    if (!kui::detail::PreTranslate(&m)) {
      ::TranslateMessage(&m);
      ::DispatchMessage(&m);
    }
  }
  kui::detail::SetAppPreTranslate(nullptr);
  kui::detail::SetEndSessionThread(0);
  kui::detail::ClearEndSession();
  return ExitInstance();
}

// Takes ownership: the template must come from new and be added once.
void CWinApp::AddDocTemplate(CDocTemplate* t) { templates_.emplace_back(t); }

void CWinApp::OnFileNew() {
  if (!templates_.empty()) templates_.front()->OpenDocumentFile(nullptr);
}

// The command line is not examined; the command is FileNew whatever the arguments were.
void CWinApp::ParseCommandLine(CCommandLineInfo& info) { info.m_nShellCommand = CCommandLineInfo::FileNew; }

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  // Commands other than FileNew count as done without any action.
  if (info.m_nShellCommand != CCommandLineInfo::FileNew) return TRUE;
  if (templates_.empty()) return FALSE;
  return templates_.front()->OpenDocumentFile(nullptr) != nullptr;
}

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  CString cmd;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmd += L" ";
    // Arguments are joined by single spaces and their limits are lost: "a b" and "c" become "a b
    // c".
    cmd += CString(kbase::Utf8ToWide(argv[i]));
  }
  app->m_lpCmdLine = cmd;
  kui::SetAppTitle(app->m_pszAppName);
  // A request to end during the start-up ends its questions; the loop then delivers it.
  kui::detail::SetEndSessionThread(::GetCurrentThreadId());
  // When start-up fails there is no loop, so what Run would undo at its end is undone here.
  if (!app->InitInstance()) {
    kui::detail::SetEndSessionThread(0);
    kui::detail::ClearEndSession();
    app->ExitInstance();
    return app->m_nExitCode;
  }
  // Takes over a main window that InitInstance stored only in the application object.
  if (app->m_pMainWnd && !AfxGetMainWnd()) AfxSetMainWnd(app->m_pMainWnd);
  return app->Run();
}
