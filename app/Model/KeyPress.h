#pragma once

// The key event moved down to the platform, whose key-event table fills it
// in; this name stays for the code that includes it from here.
#include "app/Platform/KeyPress.h"
