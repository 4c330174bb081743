#pragma once
#include <string>

// Asks the window's client to close it, as a window manager does when the user clicks its close
// button (WM_DELETE_WINDOW). False, with a message, when the display or the window cannot be used.
bool RequestWindowClose(unsigned long window, std::string& error);
