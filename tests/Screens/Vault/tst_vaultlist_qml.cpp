/*
 * Runs the QML tests of the vault list against an unlocked fixture, with a driver through which
 * QML changes and inspects the store behind the list. Keys, exposures and suggestions go straight
 * to the store, while quick saves are only watched through the router's signal. A test calls
 * `reset` to get back to an empty state.
 */
#include "AppQuickTestSetup.h"

#include "Detection/Detection.h"

#include <QtQuickTest>

// What a vault-list test may do with the store behind the list.
class VaultListDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(int quickSaves READ quickSaves NOTIFY changed)
public:
    explicit VaultListDriver(AppFixture &f)
        : m_f(f)
    {
        // Only a change that leaves a request set is counted; going back to none is not, though
        // `changed` goes out for both.
        connect(&f.router, &AppRouter::quickSaveChanged, this, [this] {
            if (m_f.router.quickSave())
                ++m_quickSaves;
            Q_EMIT changed();
        });
    }

    int quickSaves() const { return m_quickSaves; }

    // An empty, loaded vault without suggestions; nothing selected, no request.
    Q_INVOKABLE void reset()
    {
        // Loops over a copy, since each deletion changes the store's own list.
        for (const Secret &secret : QList<Secret>(m_f.store().queries().items()))
            m_f.store().deleteSecret(secret.id);
        while (!m_f.store().queries().suggestions().isEmpty())
            m_f.store().dismissSuggestion(m_f.store().queries().suggestions().first());
        m_f.router.setSelectedSecret(std::nullopt);
        m_f.router.setQuickSave(std::nullopt);
        // Zeroed after the router is cleared, so nothing those steps set off stays in the count.
        m_quickSaves = 0;
        Q_EMIT changed();
    }

    // Adds a key; its identity.
    Q_INVOKABLE QString add(const QString &name, const QString &kind, const QString &service, const QString &envName)
    {
        // The name is part of the value, so keys of different names hold different values: "A"
        // gives "value-of-A-0123456789".
        Secret s = makeSecret(name, QStringLiteral("value-of-") + name + QStringLiteral("-0123456789"));
        s.kind = SecretKinds::fromRawValue(kind).value_or(SecretKind::other);
        s.service = service;
        s.envName = envName;
        // Keys added in a row are a minute apart on the fixture's clock.
        m_f.vault.clock.advanceSeconds(60);
        return m_f.store().add(s)->id.toString(QUuid::WithoutBraces);
    }

    Q_INVOKABLE bool isFavorite(const QString &id) const
    {
        const std::optional<Secret> s = m_f.store().queries().secretWithID(QUuid::fromString(id));
        return s && s->isFavorite;
    }

    // Records the key's value as seen in a shell history.
    Q_INVOKABLE void expose(const QString &id)
    {
        const std::optional<Secret> s = m_f.store().queries().secretWithID(QUuid::fromString(id));
        // An id that is not in the store records nothing.
        if (s)
            m_f.store().recordExposure(s->id, QStringLiteral("Shell"), QStringLiteral("~/.zsh_history"), s->fingerprint());
    }

    Q_INVOKABLE void suggest(const QString &text)
    {
        m_f.store().suggest(Detection::detect(text), SecretSuggestion::Clipboard{});
    }

    Q_INVOKABLE int suggestionCount() const { return int(m_f.store().queries().suggestions().size()); }

Q_SIGNALS:
    void changed();

private:
    AppFixture &m_f;
    int m_quickSaves = 0;
};

struct Setup : AppQuickTestSetup<VaultListDriver> {
    Setup() : AppQuickTestSetup("VaultListTest", Start::Unlocked) {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_vaultlist_qml, Setup)

#include "tst_vaultlist_qml.moc"
