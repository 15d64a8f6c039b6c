// The installer's resources: the Install and Exit button pictures 1101 and 1102 and the icon 1.
#pragma once

#include "platform/win.h"

void SetupRegisterResources(HINSTANCE instance);
