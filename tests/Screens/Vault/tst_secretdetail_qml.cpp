/*
 * Gives the detail page's QML tests a driver over one application fixture. Its constructor puts
 * test answers behind the cy hooks, unlocks the vault and adds an editable team that reset()
 * leaves in place. Store, router, clipboard and counters outlast a single test, so reset() has to
 * come before a test sets up its own state. After that, add() stores a key and returns its
 * identity as text, which the lookups take back, and the getters report what the page did.
 */
#include "AppQuickTestSetup.h"

#include <QtQuickTest>

// What a detail-page test may do with the store, the clipboard and the toasts behind the
// page, and the cy installer it answers for.
class DetailDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool installAnswer MEMBER m_installAnswer)
    Q_PROPERTY(int installs MEMBER m_installs)
    // Whether the cy tool counts as installed, and the user's answer to an authentication.
    Q_PROPERTY(bool cliInstalled MEMBER m_cliInstalled)
    Q_PROPERTY(bool approve READ approve WRITE setApprove)
public:
    explicit DetailDriver(AppFixture &f)
        : m_f(f)
    {
        // The answer is read when the page asks, so a test may set installAnswer late; installs
        // counts refused attempts too.
        m_f.services.installCLI = [this]() -> QCoro::Task<bool> {
            ++m_installs;
            co_return m_installAnswer;
        };
        m_f.services.isCLIInstalled = [this] { return m_cliInstalled; };
        connect(&m_f.toaster, &Toaster::currentChanged, this, [this] {
            // A change that leaves no toast showing is a toast going away and is not counted.
            if (m_f.toaster.isShowing())
                ++m_toasts;
        });
        m_f.unlock();
        m_f.store().upsertTeam(makeTeam(QStringLiteral("zone-w"), QStringLiteral("Backend"), true));
    }

    // An empty vault, an empty clipboard, no toast, no request.
    Q_INVOKABLE void reset()
    {
        // Walks its own copy of the list, since deleting changes the store's.
        for (const Secret &secret : QList<Secret>(m_f.store().queries().items()))
            m_f.store().deleteSecret(secret.id);
        m_f.clipboard.copyPlain(QString());
        // A clear left pending by an earlier test would empty the clipboard in the middle of this
        // one.
        m_f.clipboard.cancelClear();
        m_toasts = 0;
        m_f.router.setOpenTab(std::nullopt);
        m_f.router.setOpenTeam(std::nullopt);
        m_installs = 0;
        m_installAnswer = false;
        m_cliInstalled = false;
        m_f.router.setSelectedSecret(std::nullopt);
        // Goes through the setter so that the authenticator gets the answer too, not just the
        // member.
        setApprove(true);
    }

    bool approve() const { return m_approve; }
    void setApprove(bool approve)
    {
        m_approve = approve;
        m_f.authenticator.setAnswer(approve);
    }
    Q_INVOKABLE void advanceClock(int seconds) { m_f.vault.clock.advanceSeconds(seconds); }
    // The same brace-free form that add() returns, so QML can compare the two directly; empty when
    // nothing is selected.
    Q_INVOKABLE QString selectedSecret() const
    {
        return m_f.router.selectedSecret() ? m_f.router.selectedSecret()->toString(QUuid::WithoutBraces) : QString();
    }

    // A key with the fields given ("envName", "team", "service", "note", "rotateEveryDays",
    // "expiresInDays", "exposed", "fields": [{label, envName, value, secret}], "locations":
    // places where it was found, "previousValues": [{value, daysAgo}]); its identity.
    Q_INVOKABLE QString add(const QVariantMap &fields)
    {
        // clipboardIsValue() repeats this value, so the two must change together. envName, service
        // and note turn empty when not given, while the fields behind contains() keep what
        // makeSecret() set.
        Secret s = makeSecret(QStringLiteral("OpenAI production"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0007"));
        if (fields.contains(QStringLiteral("name")))
            s.name = fields.value(QStringLiteral("name")).toString();
        s.envName = fields.value(QStringLiteral("envName")).toString();
        s.service = fields.value(QStringLiteral("service")).toString();
        s.note = fields.value(QStringLiteral("note")).toString();
        if (fields.contains(QStringLiteral("team")))
            s.team = fields.value(QStringLiteral("team")).toString();
        if (fields.contains(QStringLiteral("rotateEveryDays")))
            s.rotateEveryDays = fields.value(QStringLiteral("rotateEveryDays")).toLongLong();
        // Counted from the fixture's clock: -1 gives a key that expired a day ago.
        if (fields.contains(QStringLiteral("expiresInDays")))
            s.expiresAt = m_f.vault.clock.now().addDays(fields.value(QStringLiteral("expiresInDays")).toLongLong());
        if (fields.contains(QStringLiteral("fields"))) {
            // The list must exist before the appends below; an empty "fields" still gives the key
            // a list, though one without entries.
            s.fields = QList<SecretField>();
            for (const QVariant &entry : fields.value(QStringLiteral("fields")).toList()) {
                const QVariantMap f = entry.toMap();
                s.fields->append(SecretField{QUuid::createUuid(), f.value(QStringLiteral("label")).toString(),
                                             f.value(QStringLiteral("envName")).toString(),
                                             f.value(QStringLiteral("value")).toString(),
                                             f.value(QStringLiteral("secret")).toBool()});
            }
        }
        // Values sync set aside: [{value, daysAgo}].
        for (const QVariant &entry : fields.value(QStringLiteral("previousValues")).toList()) {
            const QVariantMap kept = entry.toMap();
            // daysAgo 3 dates the value three days before the fixture's now; left out, it reads as
            // 0 and means now.
            s.previousValues.append(PreviousValue{kept.value(QStringLiteral("value")).toString(),
                                                  m_f.vault.clock.now().addDays(-kept.value(QStringLiteral("daysAgo")).toLongLong())});
        }
        // Exposures are recorded with the stored key's identity and fingerprint, so they count
        // against its current value.
        const Secret stored = *m_f.store().add(s);
        if (fields.value(QStringLiteral("exposed")).toBool())
            m_f.store().recordExposure(stored.id, QStringLiteral("Claude Code"), QStringLiteral("~/x"), stored.fingerprint());
        // One recording per place, besides the one for "exposed": two places and "exposed" make
        // three.
        for (const QVariant &location : fields.value(QStringLiteral("locations")).toList())
            m_f.store().recordExposure(stored.id, QStringLiteral("zsh history"), location.toString(), stored.fingerprint());
        return stored.id.toString(QUuid::WithoutBraces);
    }
    // What sync does with a key deleted on another computer.
    Q_INVOKABLE void deleteRemotely(const QString &id) { m_f.store().applyRemoteDeletion(QUuid::fromString(id)); }
    Q_INVOKABLE bool exists(const QString &id) const { return m_f.store().queries().secretWithID(QUuid::fromString(id)).has_value(); }
    Q_INVOKABLE bool copiedEver(const QString &id) const
    {
        const std::optional<Secret> s = m_f.store().queries().secretWithID(QUuid::fromString(id));
        // False for a key that is gone as well as for one not copied yet.
        return s && s->lastCopiedAt;
    }
    Q_INVOKABLE QString clipboardText() const { return m_f.clipboard.text().value_or(QString()); }
    Q_INVOKABLE bool clipboardIsValue() const { return clipboardText() == QStringLiteral("sk-proj-FAKEfakeFAKEfake0007"); }
    Q_INVOKABLE bool clearPending() const { return m_f.clipboard.isClearPending(); }
    Q_INVOKABLE QString toastText() const { return m_f.toaster.current().text; }
    // Toasts shown since the reset.
    Q_INVOKABLE int toasts() const { return m_toasts; }
    Q_INVOKABLE QString openTab() const { return m_f.router.openTab() ? CYTabs::rawValue(*m_f.router.openTab()) : QString(); }
    Q_INVOKABLE QString openTeam() const { return m_f.router.openTeam().value_or(QString()); }

private:
    // The fixture must outlive the driver, and the hooks set in the constructor point back at this
    // object.
    AppFixture &m_f;
    bool m_installAnswer = false;
    int m_installs = 0;
    bool m_cliInstalled = false;
    bool m_approve = true;
    int m_toasts = 0;
};

// The main macro below default-constructs this type, so the name is passed on here.
struct Setup : AppQuickTestSetup<DetailDriver> {
    Setup() : AppQuickTestSetup("SecretDetailTest") {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_secretdetail_qml, Setup)

#include "tst_secretdetail_qml.moc"
