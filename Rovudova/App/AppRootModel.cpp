#include "App/AppRootModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Support/Async.h"
#include "Support/Moments.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {

QCoro::Task<> runLaunch(AppServices &services, QPointer<AppRootModel> model, std::function<void()> done)
{
    if (!services.lock.isLocked())
        co_await services.store.load();
    if (services.startup)
        co_await services.startup();
    // The view may have gone while the task waited (the window closed).
    if (model)
        done();
}

} // namespace

AppRootModel::AppRootModel(QObject *parent)
    : AppRootModel(AppServices::current(), parent)
{
}

AppRootModel::AppRootModel(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_locked(services.lock.isLocked())
    , m_languageKey(services.defaults.stringOrDefault(QLatin1String(AppLanguages::settingsKey)))
{
    connect(&services.lock, &AppLock::isLockedChanged, this, [this](bool locked) {
        if (locked == m_locked)
            return;
        m_locked = locked;
        // The content that shows goes once the lock screen covers it; what is built behind
        // that waits for its frame.
        if (locked) {
            ++m_locks;
            setPrebuild(false);
        }
        Q_EMIT lockedChanged();
        if (!locked)
            Moments::mark("unlock.rootBuilt");
    });
    connect(&services.defaults, &UserDefaults::valueChanged, this, &AppRootModel::settingChanged);
}

void AppRootModel::settingChanged(const QString &key)
{
    if (key != QLatin1String(AppLanguages::settingsKey))
        return;
    const QString stored = m_services.defaults.stringOrDefault(key);
    if (stored == m_languageKey)
        return;
    // Whoever stored the choice may not have switched the texts yet: the new content must
    // be built in the new language.
    LanguageSwitcher &switcher = m_services.language;
    const QString code = AppLanguages::code(AppLanguages::fromRawValue(stored));
    if (switcher.code() != code)
        switcher.activate(code);
    m_languageKey = stored;
    // The content is built again below: the user stays on the tab they switched from.
    m_services.router.resumeShownTab();
    Q_EMIT languageKeyChanged();
}

void AppRootModel::launch()
{
    if (m_launching || m_launched)
        return;
    m_launching = true;
    Async::start(runLaunch(m_services, QPointer<AppRootModel>(this), [this] {
        m_launching = false;
        m_launched = true;
        Q_EMIT launchedChanged();
    }));
}

void AppRootModel::coverDrawn(QQuickItem *cover)
{
    if (!m_locked || m_prebuild)
        return;
    const QPointer<AppRootModel> self(this);
    // Only for the lock it was drawn for: a frame that comes after an unlock and a new lock
    // would build behind a lock screen still fading in, keeping the content that showed.
    const auto start = [self, locks = m_locks] {
        if (self && self->m_locked && self->m_locks == locks)
            self->setPrebuild(true);
    };
    QQuickWindow *window = cover ? cover->window() : nullptr;
    if (!window) {
        QMetaObject::invokeMethod(this, start, Qt::QueuedConnection);
        return;
    }
    // From the render thread where there is one: the build starts in this thread's next turn.
    auto swapped = std::make_shared<QMetaObject::Connection>();
    *swapped = connect(
        window, &QQuickWindow::frameSwapped, this,
        [swapped, start] {
            QObject::disconnect(*swapped);
            start();
        },
        Qt::QueuedConnection);
}

void AppRootModel::setPrebuild(bool prebuild)
{
    if (prebuild == m_prebuild)
        return;
    m_prebuild = prebuild;
    Q_EMIT prebuildChanged();
}
