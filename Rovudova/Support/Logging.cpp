#include "Support/Logging.h"

Q_LOGGING_CATEGORY(lcApp, "com.zureriziv.rovudova")
Q_LOGGING_CATEGORY(lcSettings, "com.zureriziv.rovudova.settings")
Q_LOGGING_CATEGORY(lcFiles, "com.zureriziv.rovudova.files")
Q_LOGGING_CATEGORY(lcVault, "com.zureriziv.rovudova.vault")
Q_LOGGING_CATEGORY(lcAgent, "com.zureriziv.rovudova.agent")
Q_LOGGING_CATEGORY(lcClipboard, "com.zureriziv.rovudova.clipboard")
Q_LOGGING_CATEGORY(lcDownloads, "com.zureriziv.rovudova.downloads")
Q_LOGGING_CATEGORY(lcBrowser, "com.zureriziv.rovudova.browser")
Q_LOGGING_CATEGORY(lcSync, "com.zureriziv.rovudova.sync")
Q_LOGGING_CATEGORY(lcScanner, "com.zureriziv.rovudova.scanner")
Q_LOGGING_CATEGORY(lcUi, "com.zureriziv.rovudova.ui")
