#pragma once

class Appearance;
class QQmlEngine;

namespace DesignSystem {

// Makes `engine` ready to draw with the module Rovudova.Design: registers the application's
// fonts (once per process), makes the module importable, installs the symbol image provider
// and retranslates every qsTr() of the engine at once whenever the interface language changes.
// The application, the gallery and the tests call it on each engine they create.
//
// The engine's CYColor follows `appearance` (not owned, must outlive the engine) when one is
// given, else the installed one (Appearance::install).
void setUpEngine(QQmlEngine &engine, Appearance *appearance = nullptr);

// The appearance that `engine`'s colours follow.
Appearance &appearanceOf(QQmlEngine *engine);

} // namespace DesignSystem
