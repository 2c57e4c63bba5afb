/*
 * Starts the scheduler screen with no link object, drawing switched off and no controls.
 */
#include "console/shell/StartupScreens.h"

#include <cstring>

CStartupScreen::CStartupScreen() : m_pNetwork(nullptr), m_bDraw(0) {}
CStartupScreen::~CStartupScreen() = default;

CSchedulerWnd::CSchedulerWnd() : m_Week{} {}
CSchedulerWnd::~CSchedulerWnd() = default;
void CSchedulerWnd::CreateControls() {}
