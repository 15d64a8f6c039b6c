// The one header the program includes for the system interfaces it was designed against:
// handles, structures, constants and functions with their usual names and numeric values,
// provided on Linux by this layer.
#pragma once

#include "win/comdlg.h"
#include "win/controls.h"
#include "win/dde.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/messages.h"
#include "win/print.h"
#include "win/shell.h"
#include "win/types.h"
#include "win/user.h"
#if __has_include("win/gdi.h")
#include "win/gdi.h"
#endif
