// DocumentHost: what a document window needs of the program around it. The main frame
// implements it; a document reaches it through CurrentDocumentHost() and never includes the
// frame. The program's settings (docbase/settings.h) and its file dialog (docbase/filedialog.h)
// are modules of this folder and are called directly.
#pragma once

#include <cstdint>

#include "platform/win.h"

class XLibBase;
class XLibTBarWin;

// Ids of the frame's bars and their panes: the tool bar's status text, date and clock, the
// status bar's hint pane (menu hints and the progress texts of long operations).
constexpr int kToolBarId = 1001, kStatusBarId = 1002, kPaneStatus = 1003, kPaneDate = 1004, kPaneClock = 1005,
              kPaneHint = 1006, kTabGroupId = 1007;

class DocumentHost {
  public:
    virtual ~DocumentHost() = default;
    // The frame's window object: the owner of the frame's dialogs and the receiver of the
    // documents' messages (XLM_TITLECHANGED when a document's file changes).
    virtual XLibBase* HostWindow() = 0;
    // Writes the tool bar's status text ("" clears it).
    virtual void SetStatusText(const char* text) = 0;
    // The status bar; its pane kPaneHint shows the progress texts of long operations.
    virtual XLibTBarWin* StatusBar() = 0;
    // The local time the frame's clock shows.
    virtual void LocalTime(SYSTEMTIME* out) = 0;
    // Opens a file as a document of the kind its extension names, in the current slot. 0 done.
    virtual int16_t OpenDocument(const char* dir, const char* name) = 0;
};

// The host while the frame lives (null before and after): the frame sets itself.
void SetDocumentHost(DocumentHost* host);
DocumentHost* CurrentDocumentHost();
