// Operations whose readers and writers are not in the engine yet. Each gives a clear message
// and changes nothing; the file shrinks as they arrive.
#include "engine/messages.h"
#include "engine/xdatabase.h"

int16_t XDataBase::OpenCsv(const char*, const char* name, int32_t, bool) { return EngineFileMessage(kMsgBadExtension, name); }
int16_t XDataBase::SaveCsv() { return EngineFileMessage(kMsgBadExtension, file); }
int16_t XDataBase::ExportCsv(const char*, const char* name) { return EngineFileMessage(kMsgBadExtension, name); }
int16_t XDataBase::OpenFlb(const char*, const char* name, int32_t) { return EngineFileMessage(kMsgBadExtension, name); }
int16_t XDataBase::SaveFlb() { return EngineFileMessage(kMsgBadExtension, file); }
int16_t XDataBase::ExportFlb(const char*, const char* name) { return EngineFileMessage(kMsgBadExtension, name); }

int16_t XDataBase::ReadXdb(const char*, const char* name, int) { return EngineFileMessage(kMsgBadExtension, name); }
int16_t XDataBase::WriteXdb() { return -1; }
int16_t XDataBase::RereadUniqueField() { return -1; }

// No index can be in use yet: nothing to keep in step.
int16_t XDataBase::NavigateIndexed(int, TableHandle*, ListNode*, int32_t) { return -1; }
int16_t XDataBase::WriteIndexedRecord(int, TableHandle*) { return -1; }
int16_t XDataBase::SaveIndexFile(int) { return -1; }
int16_t XDataBase::DropIndex(int slot) {
    if (!dbf.slots || slot < 0 || slot > dbf.fieldCount) return -1;
    IndexSlot& s = dbf.slots[slot];
    FreeList(&s.keys);
    s = IndexSlot{};
    return 0;
}
