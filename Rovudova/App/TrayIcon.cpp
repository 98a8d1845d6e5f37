#include "App/TrayIcon.h"

#include "App/AppRouter.h"
#include "App/ShellLog.h"
#include "App/StatusIcon.h"
#include "App/TrayStatus.h"
#include "Core/AppLanguage.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

namespace {

// The language the texts are shown in formats the free space too; before any was chosen, the
// source texts are Vietnamese.
QLocale chosenLocale(const LanguageSwitcher &language)
{
    const QString code = language.code();
    return QLocale(code.isEmpty() ? QStringLiteral("vi") : code);
}

// A menu takes "&" for the mark of a keyboard mnemonic.
QString menuText(const QString &text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace

TrayIcon::TrayIcon(TrayStatus &status, AppRouter &router, LanguageSwitcher &language, QObject *parent)
    : QObject(parent)
    , m_status(status)
    , m_router(router)
    , m_language(language)
    , m_tray(std::make_unique<QSystemTrayIcon>())
{
    rebuildMenu();
    update();
    connect(&status, &TrayStatus::changed, this, &TrayIcon::update);
    connect(&language, &LanguageSwitcher::languageChanged, this, [this] {
        rebuildMenu();
        update();
    });
    // A click opens the menu too, as a right click does.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger || !m_menu || m_menu->isVisible())
            return;
        const QRect icon = m_tray->geometry();
        m_menu->popup(icon.isValid() ? icon.bottomLeft() : QCursor::pos());
    });
}

TrayIcon::~TrayIcon()
{
    m_tray->setContextMenu(nullptr);
}

bool TrayIcon::isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool TrayIcon::show()
{
    // Where the lines are asked for, the menu and the label say when they are on screen and
    // when they go: the label is Qt's own window, seen only among all the application's events.
    if (lcShell().isDebugEnabled())
        qApp->installEventFilter(this);
    m_tray->show();
    return isAvailable();
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Paint && type != QEvent::Expose)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Expose) {
        // Mapped, or mapped again: the picture goes out now, painted anew or from the backing
        // store.
        auto *window = qobject_cast<QWindow *>(watched);
        for (auto it = m_appearing.begin(); window && window->isExposed() && it != m_appearing.end(); ++it) {
            if (it->widget && it->widget->windowHandle() == window) {
                it->exposed = true;
                reportAppeared(it.key());
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->isWindow() || (widget != m_menu.get() && widget->windowType() != Qt::ToolTip))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Show) {
        m_appearing.insert(widget, {widget, false, false});
    } else if (type == QEvent::Hide) {
        m_appearing.remove(widget);
        qCDebug(lcShell) << (widget == m_menu.get() ? "the menu closes" : "the tooltip closes");
    } else if (const auto it = m_appearing.find(widget); it != m_appearing.end()) {
        it->painted = true;
        reportAppeared(widget);
    }
    return QObject::eventFilter(watched, event);
}

void TrayIcon::reportAppeared(const QObject *widget)
{
    // Its first picture on a mapped window, whichever of the two came first; said once it went
    // to the screen after this event: from then on the keys typed reach the menu, and a
    // screenshot shows it.
    const auto it = m_appearing.constFind(widget);
    if (it == m_appearing.cend() || !it->painted || !it->exposed)
        return;
    const QPointer<QWidget> shown = it->widget;
    m_appearing.erase(it);
    QMetaObject::invokeMethod(this, [this, shown] {
        if (!shown || !shown->isVisible())
            return;
        const QRect place = shown->geometry();
        const QString where = QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
        if (shown == m_menu.get()) {
            qCDebug(lcShell).noquote() << "the menu opens at" << where;
        } else {
            const auto *label = qobject_cast<const QLabel *>(shown.get());
            qCDebug(lcShell).noquote() << "the tooltip opens at" << where << "saying"
                                       << (u'"' + (label ? label->text() : QString()) + u'"');
        }
    }, Qt::QueuedConnection);
}

void TrayIcon::rebuildMenu()
{
    // A new menu for the new language, so nothing of the old texts stays behind.
    auto menu = std::make_unique<QMenu>();
    m_actions.clear();
    for (const TrayEntry &entry : TrayMenu::entries(m_status.state(), chosenLocale(m_language))) {
        QAction *action = entry.separator ? menu->addSeparator() : menu->addAction(menuText(entry.text));
        if (!entry.shortcut.isEmpty())
            action->setShortcut(QKeySequence(entry.shortcut, QKeySequence::PortableText));
        const TrayAction kind = entry.action;
        connect(action, &QAction::triggered, this, [this, kind] { trigger(kind); });
        m_actions.insert(kind, action);
    }
    m_tray->setContextMenu(menu.get());
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
}

void TrayIcon::update()
{
    const StatusLevel level = m_status.level();
    m_tray->setIcon(StatusIcon::icon(level));
    m_tray->setToolTip(TrayMenu::label(level));
    for (const TrayEntry &entry : TrayMenu::entries(m_status.state(), chosenLocale(m_language))) {
        QAction *action = m_actions.value(entry.action);
        if (!action)
            continue;
        if (!entry.separator)
            action->setText(menuText(entry.text));
        action->setVisible(entry.visible);
        action->setEnabled(entry.enabled);
    }
}

void TrayIcon::trigger(TrayAction action)
{
    switch (action) {
    case TrayAction::QuickSaveFromClipboard:
        m_router.quickSaveFromClipboard();
        break;
    case TrayAction::GeneratePassword:
        m_router.generatePasswordCommand();
        break;
    case TrayAction::OpenMainWindow:
        m_router.showMainWindow();
        break;
    case TrayAction::Exposed:
    case TrayAction::Unsaved:
    case TrayAction::LowDisk:
        m_router.showMainWindow();
        m_router.setOpenTab(CYTab::safety);
        break;
    case TrayAction::Scan:
        if (m_status.state().scan && m_status.state().scan->hasAccess && !m_status.state().scan->isScanning && m_scan)
            m_scan();
        break;
    case TrayAction::Lock:
        if (!m_status.state().locked)
            m_router.lockNow();
        break;
    case TrayAction::Quit:
        // The path on which the program stops the agent bridge.
        QCoreApplication::quit();
        break;
    case TrayAction::FirstSeparator:
    case TrayAction::SecondSeparator:
        break;
    }
}
