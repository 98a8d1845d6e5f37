#include "AppQuickTestSetup.h"
#include "Detection/Detection.h"

#include <QtQuickTest>

// What a Safety screen test may do with the store and the router behind the screen.
class SafetyDriver : public QObject {
    Q_OBJECT
    // The router's changes in order: "selectedSecret" and "openTab".
    Q_PROPERTY(QStringList routerChanges READ routerChanges NOTIFY changed)
    Q_PROPERTY(QString selectedSecret READ selectedSecret NOTIFY changed)
public:
    explicit SafetyDriver(AppFixture &f)
        : m_f(f)
    {
        connect(&f.router, &AppRouter::selectedSecretChanged, this, [this] {
            m_changes.append(QStringLiteral("selectedSecret"));
            Q_EMIT changed();
        });
        connect(&f.router, &AppRouter::openTabChanged, this, [this] {
            m_changes.append(QStringLiteral("openTab"));
            Q_EMIT changed();
        });
    }

    QStringList routerChanges() const { return m_changes; }
    QString selectedSecret() const
    {
        const std::optional<QUuid> id = m_f.router.selectedSecret();
        return id ? id->toString(QUuid::WithoutBraces) : QString();
    }

    // An empty vault; nothing selected, no change recorded.
    Q_INVOKABLE void reset()
    {
        for (const Secret &secret : QList<Secret>(m_f.store().queries().items()))
            m_f.store().deleteSecret(secret.id);
        for (const SecretSuggestion &suggestion : QList<SecretSuggestion>(m_f.store().queries().suggestions()))
            m_f.store().dismissSuggestion(suggestion);
        m_f.router.setSelectedSecret(std::nullopt);
        m_f.router.setOpenTab(std::nullopt);
        m_changes.clear();
        Q_EMIT changed();
    }

    // A key in the state named: "exposed", "due", "expiring" or "safe"; its identity.
    Q_INVOKABLE QString add(const QString &name, const QString &state)
    {
        ManualClock &clock = m_f.vault.clock;
        Secret s = makeSecret(name, QStringLiteral("value-of-") + name + QStringLiteral("-0123456789"));
        if (state == QLatin1String("expiring"))
            s.expiresAt = clock.now().addDays(3);
        if (state == QLatin1String("due")) {
            s.rotateEveryDays = 30;
            clock.advanceSeconds(-40 * 24 * 3600);
        }
        clock.advanceSeconds(60);
        const Secret stored = *m_f.store().add(s);
        if (state == QLatin1String("due"))
            clock.advanceSeconds(40 * 24 * 3600);
        if (state == QLatin1String("exposed"))
            m_f.store().recordExposure(stored.id, QStringLiteral("Shell"), QStringLiteral("~/.zsh_history"), stored.fingerprint());
        return stored.id.toString(QUuid::WithoutBraces);
    }

    // A key copied to the clipboard, which the store offers to save.
    Q_INVOKABLE void suggest(const QString &value)
    {
        m_f.store().suggest(Detection::detect(value), SecretSuggestion::Clipboard{});
    }

Q_SIGNALS:
    void changed();

private:
    AppFixture &m_f;
    QStringList m_changes;
};

struct Setup : AppQuickTestSetup<SafetyDriver> {
    Setup() : AppQuickTestSetup("SafetyTest", Start::Unlocked) {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_safetyview_qml, Setup)

#include "tst_safetyview_qml.moc"
