#pragma once
// What every page of the settings screen offers the screen, and the steps of a save that all
// pages share: the refusal while an output channel is busy, the table flags with the key request
// once the files are written, and the success box with its log entry.
#include <initializer_list>

#include "platform/base/CString.h"
#include "platform/ui/ui.h"

class CNetwork_Wnd;

class CSettingsPage : public CWnd {
 public:
  CSettingsPage();
  ~CSettingsPage() override;

  // Once, right after the page window is created: fonts, controls, layout.
  virtual void InitPage() = 0;
  // Replaces the working copy with the stored configuration; each time the page is shown.
  virtual void LoadPage() = 0;
  // The page's static background at (x, y) of the screen's picture.
  virtual void DrawBackground(CDC* pDC, int x, int y) = 0;
  // Saves the working copy (the common steps below and the page's own writing).
  virtual void SavePage() = 0;
  // The working copy differs from what is stored; false while the unsaved-changes question is off.
  virtual bool IsChanged() = 0;
  // Windows outside the page that come and go with it.
  virtual void ShowExtraWindows(bool show);

  BYTE m_bShown;              // the page paints only while set
  CNetwork_Wnd* m_pNetwork;   // the screen's link object

  // The unsaved-changes question is on ("MESSAGE_SET" of "ETC").
  static bool QuestionsOn();
  // Step 1: when an output channel is busy, shows text 9 and answers true (the save stops).
  static bool RefuseWhileBusy();
  // Step 3: marks the tables for sending and asks the controller for its keys (once).
  void RequestTables(std::initializer_list<int> tables);
  // Step 4: the success box with the language text(s); the log entry " System : " text. With
  // pauseOnOk, 100 ms pass when the box was closed with OK.
  static void ReportSaved(int text, const CString& logText, bool pauseOnOk, int fontSize = 11);
  // The success box alone, for pages that log by its answer: how it was closed.
  static INT_PTR ShowSavedBox(int text, int fontSize = 11);
  // A configuration file could not be written: the operator is told, the log says which.
  static void ReportWriteFailed(const CString& what);
  // How many writes failed so far (the screen tells the clients of a save only when none did).
  static int WriteFailures() { return s_nWriteFailures; }

 private:
  static int s_nWriteFailures;
};
