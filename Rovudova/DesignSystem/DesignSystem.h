#pragma once

class QQmlEngine;

namespace DesignSystem {

// Makes `engine` ready to draw with the module Rovudova.Design: registers the application's
// fonts (once per process), makes the module importable, installs the symbol image provider
// and retranslates every qsTr() of the engine at once whenever the interface language changes.
// The application, the gallery and the tests call it on each engine they create.
void setUpEngine(QQmlEngine &engine);

} // namespace DesignSystem
