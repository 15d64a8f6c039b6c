// The one document host while the frame lives.
#include "docbase/host.h"

namespace {
DocumentHost* g_host = nullptr;
}

void SetDocumentHost(DocumentHost* host) { g_host = host; }

DocumentHost* CurrentDocumentHost() { return g_host; }
