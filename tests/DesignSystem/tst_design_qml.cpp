#include "QuickTestSetup.h"

#include <QtQuickTest>

// Runs every tst_*.qml of qml/ with engines set up as the application's.
QUICK_TEST_MAIN_WITH_SETUP(tst_design_qml, QuickTestSetup)
