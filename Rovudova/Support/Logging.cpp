#include "Support/Logging.h"

// Debug lines (what was copied, how long, which provider it looks like) only where the rules ask
// for them (QT_LOGGING_RULES="com.zureriziv.rovudova.*.debug=true"): at the default level a
// terminal or journal shows from info up.

Q_LOGGING_CATEGORY(lcApp, "com.zureriziv.rovudova", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "com.zureriziv.rovudova.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "com.zureriziv.rovudova.files", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVault, "com.zureriziv.rovudova.vault", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAgent, "com.zureriziv.rovudova.agent", QtInfoMsg)
Q_LOGGING_CATEGORY(lcClipboard, "com.zureriziv.rovudova.clipboard", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDownloads, "com.zureriziv.rovudova.downloads", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBrowser, "com.zureriziv.rovudova.browser", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "com.zureriziv.rovudova.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScanner, "com.zureriziv.rovudova.scanner", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "com.zureriziv.rovudova.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcExit, "com.zureriziv.rovudova.exit", QtInfoMsg)
