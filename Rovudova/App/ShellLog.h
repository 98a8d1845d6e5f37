#pragma once

#include <QLoggingCategory>

// The tray icon's menu and label, and the main window, as they come on screen and go (debug,
// "com.zureriziv.rovudova.shell"): the moments a test of the whole program waits for. Defined
// in MainWindow.cpp.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
