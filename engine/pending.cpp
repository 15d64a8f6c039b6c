// Operations whose readers and writers are not in the engine yet. Each gives a clear message
// and changes nothing; the file shrinks as they arrive.
#include "engine/messages.h"
#include "engine/xdatabase.h"

int16_t XDataBase::ReadXdb(const char*, const char* name, int) { return EngineFileMessage(kMsgBadExtension, name); }
int16_t XDataBase::WriteXdb() { return -1; }
int16_t XDataBase::RereadUniqueField() { return -1; }

