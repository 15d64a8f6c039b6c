// Dynamic data exchange, client side, as the installer uses it: one instance, string handles,
// a conversation with a service and execute transactions on it. The one service the layer
// offers is "PROGMAN" (topic "PROGMAN"), which turns the Program Manager's CreateGroup,
// ShowGroup and AddItem commands into freedesktop menu entries (see progman.h of the layer).
#pragma once

#include <functional>
#include <string>

#include "types.h"

DECLARE_HANDLE(HCONV);
DECLARE_HANDLE(HSZ);
DECLARE_HANDLE(HDDEDATA);

typedef HDDEDATA(CALLBACK* PFNCALLBACK)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                        ULONG_PTR data1, ULONG_PTR data2);

#define CP_WINANSI 1004
#define APPCLASS_STANDARD 0x00000000
#define APPCMD_CLIENTONLY 0x00000010
#define CF_TEXT 1
#define XCLASS_FLAGS 0x4000
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)
#define DDE_FACK 0x8000
#define DDE_FNOTPROCESSED 0x0000

#define DMLERR_NO_ERROR 0
#define DMLERR_BUSY 0x4001
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_EXECACKTIMEOUT 0x4005
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400a

// DMLERR_NO_ERROR and the instance, or an error code. Only client instances are offered.
UINT DdeInitializeA(DWORD* instance, PFNCALLBACK callback, DWORD command, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);
// A conversation with the service and topic, or null (DdeGetLastError tells why).
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, void* context);
BOOL DdeDisconnect(HCONV conv);
// XTYP_EXECUTE with CF_TEXT data: the service carries out the command text within the
// time-out; (HDDEDATA)1 when it did, null when it refused (DMLERR_NOTPROCESSED) or took longer
// than the time-out (DMLERR_EXECACKTIMEOUT). *result gets DDE_FACK or 0.
HDDEDATA DdeClientTransaction(BYTE* data, DWORD length, HCONV conv, HSZ item, UINT format, UINT type, DWORD timeout,
                              DWORD* result);
UINT DdeGetLastError(DWORD instance);

namespace platform {

// Test hook: sees each execute command (service, command text, time-out) before the service
// does; returning false refuses it as the service would.
void SetDdeExecuteObserver(std::function<bool(const std::string& service, const std::string& command, DWORD timeout)>);

}  // namespace platform
