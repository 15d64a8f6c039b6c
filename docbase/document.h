// The document base: what the main frame knows of the documents in its slots, and the
// registration point through which the table window, the text editor, the diary and the report
// designer make their windows known.
//
// A new kind of document: derive its window from an xlib window and TblrDocument, reach the
// program only through DocumentHost (docbase/host.h), the settings and the file dialog of this
// folder, and add one line to the program's main that registers its factory
// (RegisterDocumentFactory). Nothing of shell/ is included.
#pragma once

#include <cstdint>

#include "docbase/commands.h"
#include "xlib/base.h"

class XDataBase;
class XLibTBarWin;

// Kinds of a slot; also the numbers of the menu and accelerator table loaded for it.
enum DocKind : int16_t { kDocNone = 1, kDocTable = 2, kDocText = 3, kDocDiary = 4 };

// A document window in a slot. The window is a child of the tab group's page; with WS_TABSTOP
// in its style the page hands it the focus whenever its tab is chosen.
class TblrDocument {
  public:
    virtual ~TblrDocument() = default;
    virtual DocKind Kind() const = 0;
    // The window object (created with new; the frame ends it with Close).
    virtual XLibBase* Window() = 0;
    // Opens a file into the document: a table opens it, the editor loads it. 0 done.
    virtual int16_t OpenFile(const char* dir, const char* name) = 0;
    // The text of the tab's hint: the file information of a table, the editor's own text.
    virtual void HintText(char* out, int size) {
        if (size > 0) out[0] = 0;
    }
    // State flags of the table shown (0 for other documents).
    virtual uint32_t TableFlags() const { return 0; }
    // What the command rules (docbase/commands.h) look at: the menus are greyed from it, and
    // the document's handler refuses by the same rules.
    virtual CommandState Commands() const {
        CommandState s;
        s.document = true;
        return s;
    }
    // The multi-user refresh of a shared table, asked every "MUIdleTime" seconds.
    virtual void RefreshShared() {}
};

// What a factory gets to make a document: its parent page, place and size, the frame's status
// bar (progress texts go there), and for the diary its two open databases.
struct DocumentPlace {
    XLibBase* parent = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    XLibTBarWin* statusBar = nullptr;
    XDataBase* appointments = nullptr;
    XDataBase* notes = nullptr;
};

// Makes the document object (not yet created); null when it cannot be made.
using DocumentFactory = TblrDocument* (*)(const DocumentPlace& place);

// Registers the factory of a kind (2, 3 or 4); a null factory removes it.
void RegisterDocumentFactory(DocKind kind, DocumentFactory factory);
DocumentFactory FindDocumentFactory(DocKind kind);
// The name shown when a kind has no window yet ("table window", "text editor", "diary").
const char* DocumentKindName(DocKind kind);
