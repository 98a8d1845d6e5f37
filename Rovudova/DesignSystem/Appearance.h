#pragma once

#include "Core/AppTheme.h"

#include <QObject>

class SystemColorScheme;
class UserDefaults;

// Whether the interface is drawn dark. Follows the "theme" setting live: "light" and "dark"
// force it; anything else follows the desktop's colour scheme, and where the desktop gives no
// preference (no portal, no answer yet, or "no preference") the lightness of the palette's
// window colour decides. The main window and the toast overlay read only `dark`.
//
// An appearance made without settings follows the desktop alone, whatever the theme setting
// says: the suggestion panel's, which floats over the user's other programs.
class Appearance final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
public:
    // Neither is owned; both must outlive this object.
    Appearance(UserDefaults &defaults, SystemColorScheme &system, QObject *parent = nullptr);
    // Follows the desktop alone; `system` is not owned and must outlive this object.
    explicit Appearance(SystemColorScheme &system, QObject *parent = nullptr);
    ~Appearance() override;

    // The one the engines set up without an appearance of their own follow: the program
    // installs it before it builds one (not owned; an appearance uninstalls itself as it goes).
    static void install(Appearance *appearance);
    // The installed one; a program that installed none stops here.
    static Appearance &installed();

    bool isDark() const { return m_dark; }
    AppTheme theme() const;

    // A window colour darker than the middle grey counts as a dark palette.
    static bool isDarkPalette(const QPalette &palette);

Q_SIGNALS:
    void darkChanged(bool dark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    UserDefaults *m_defaults = nullptr; // none: the desktop decides
    SystemColorScheme &m_system;
    bool m_dark = false;
};
