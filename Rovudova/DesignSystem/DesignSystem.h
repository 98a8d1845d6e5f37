#pragma once

class Appearance;
class LanguageSwitcher;
class QQmlEngine;

namespace DesignSystem {

// Makes `engine` ready to draw with the module Rovudova.Design: registers the application's
// fonts (once per process), makes the module importable, installs the symbol image provider
// and retranslates every qsTr() of the engine at once whenever the installed language switcher
// switches.
// The application, the gallery and the tests call it on each engine they create.
//
// The engine's CYColor follows `appearance` (not owned, must outlive the engine) when one is
// given, else the installed one (Appearance::install).
void setUpEngine(QQmlEngine &engine, Appearance *appearance = nullptr);

// The appearance that `engine`'s colours follow.
Appearance &appearanceOf(QQmlEngine *engine);

// The language switcher whose switches the engines retranslate with and the design system's
// items (the mascot's label) follow: the program installs its own before it sets up an engine
// (not owned; it installs nullptr before the switcher goes). With none installed, engines and
// items keep the texts they were made with (a test that switches no language).
void installLanguage(LanguageSwitcher *language);
// The installed one, or none.
LanguageSwitcher *installedLanguage();

} // namespace DesignSystem
