#include "AppQuickTestSetup.h"

#include <QtQuickTest>

// What an editor test may do with the vault, the settings and the toasts behind the editor.
class EditorDriver : public QObject {
    Q_OBJECT
public:
    explicit EditorDriver(AppFixture &f)
        : m_f(f)
    {
        m_f.unlock();
    }

    // An empty vault and the default settings.
    Q_INVOKABLE void reset()
    {
        for (const Secret &secret : QList<Secret>(m_f.store().queries().items()))
            m_f.store().deleteSecret(secret.id);
        m_f.defaults().remove(QStringLiteral("clearAfterQuickSave"));
        for (const Team &team : QList<Team>(m_f.store().queries().teams()))
            m_f.store().removeTeam(team.id());
    }
    // A team the user may add keys to; its identity.
    Q_INVOKABLE QString addTeam(const QString &zone, const QString &name)
    {
        const Team team = makeTeam(zone, name, true);
        return m_f.store().upsertTeam(team) ? team.id() : QString();
    }
    // A stored key; its identity.
    Q_INVOKABLE QString add(const QString &name, const QString &value)
    {
        return m_f.store().add(makeSecret(name, value))->id.toString(QUuid::WithoutBraces);
    }
    Q_INVOKABLE QStringList names() const
    {
        QStringList out;
        for (const Secret &secret : m_f.store().queries().items())
            out.append(secret.name);
        return out;
    }
    Q_INVOKABLE QString envNameOf(const QString &id) const
    {
        const std::optional<Secret> s = m_f.store().queries().secretWithID(QUuid::fromString(id));
        return s ? s->envName : QString();
    }
    Q_INVOKABLE QVariant setting(const QString &key) const { return m_f.defaults().value(key); }
    Q_INVOKABLE QString toastText() const { return m_f.toaster.current().text; }

private:
    AppFixture &m_f;
};

struct Setup : AppQuickTestSetup<EditorDriver> {
    Setup() : AppQuickTestSetup("SecretEditorTest") {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_secreteditor_qml, Setup)

#include "tst_secreteditor_qml.moc"
