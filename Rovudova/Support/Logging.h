#pragma once

#include <QLoggingCategory>

// Categories are the application id plus the area ("com.zureriziv.rovudova.clipboard").
// Never log a secret value or a whole secret: names, counts and fingerprints only.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcFiles)
Q_DECLARE_LOGGING_CATEGORY(lcVault)
Q_DECLARE_LOGGING_CATEGORY(lcAgent)
Q_DECLARE_LOGGING_CATEGORY(lcClipboard)
Q_DECLARE_LOGGING_CATEGORY(lcDownloads)
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcScanner)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
// The application's steps as it ends (debug): an exit that hangs names the step it hangs in.
Q_DECLARE_LOGGING_CATEGORY(lcExit)
