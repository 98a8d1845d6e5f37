#include "QuickTestSetup.h"

#include <QtQuickTest>

// Runs every tst_*.qml of qml/: the settings tab's sections and recovery-code sheets over
// plain models, with engines set up as the application's.
QUICK_TEST_MAIN_WITH_SETUP(tst_settings_qml, QuickTestSetup)
