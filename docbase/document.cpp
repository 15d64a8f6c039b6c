// The factories of the document kinds.
#include "docbase/document.h"

namespace {
// Indexed directly by DocKind; kinds 2 to 4 are used, so slots 0 and 1 stay null.
DocumentFactory g_factories[5] = {};
}

void RegisterDocumentFactory(DocKind kind, DocumentFactory factory) {
    if (kind >= kDocTable && kind <= kDocDiary) g_factories[kind] = factory;
}

DocumentFactory FindDocumentFactory(DocKind kind) {
    // The same range check as in registration keeps kDocNone and stray values from indexing the
    // array.
    return kind >= kDocTable && kind <= kDocDiary ? g_factories[kind] : nullptr;
}

const char* DocumentKindName(DocKind kind) {
    switch (kind) {
        case kDocTable: return "table window";
        case kDocText: return "text editor";
        case kDocDiary: return "diary";
        default: return "document";
    }
}
