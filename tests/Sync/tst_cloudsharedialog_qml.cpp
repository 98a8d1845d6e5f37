/*
 * Puts one bench object before the QML tests under the name shareBench. A test calls present(),
 * which prepares the share and hands it to the sheet; what the sheet does next comes back through
 * callbacks that set members and emit changed(). That one signal serves all the properties that
 * can change, so bindings read them again after any event. The bench is made for the first engine,
 * kept for later ones and dropped in cleanupTestCase().
 */
#include "Cloud/CloudSim.h"
#include "Core/Toaster.h"
#include "Model/VaultKey.h"
#include "Platform/KeyStore/FakeKeyStore.h"
#include "QuickTestSetup.h"
#include "Support/Clock.h"
#include "Sync/Share/CloudShareSheet.h"
#include "Sync/TeamService.h"
#include "Vault/VaultStore.h"

#include <QDir>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

using ck::testing::CloudSim;
using ck::testing::wait;

// Anna's team service on a simulated store where Bao has an account, and the sharing sheet
// over it; the tests present the share of her team "Backend" and read what the handlers got.
class ShareBench : public QObject {
    Q_OBJECT
    Q_PROPERTY(int savedFirst MEMBER m_savedFirst NOTIFY changed)
    Q_PROPERTY(int savedSecond MEMBER m_savedSecond NOTIFY changed)
    // Whether the share the latest handler got lists Bao as a pending read-write participant.
    Q_PROPERTY(bool pendingManager MEMBER m_pendingManager NOTIFY changed)
    Q_PROPERTY(QString toast READ toast NOTIFY changed)
    Q_PROPERTY(QString toastIcon READ toastIcon NOTIFY changed)
    Q_PROPERTY(QString copied MEMBER m_copied NOTIFY changed)
    Q_PROPERTY(QString opened MEMBER m_opened NOTIFY changed)
    // Where screenshots go for a person to look at.
    Q_PROPERTY(QString shots READ shots CONSTANT)
public:
    ShareBench()
        : m_sim(m_dir.filePath(QStringLiteral("cloud"))), m_anna(m_sim.device(QStringLiteral("anna"), QStringLiteral("laptop"))),
          m_defaults(m_dir.filePath(QStringLiteral("settings.json"))),
          m_store(m_dir.filePath(QStringLiteral("data")), m_keys, m_defaults, m_clock),
          m_teams(TeamService::Collaborators{m_anna, m_store, m_defaults, m_clock}),
          m_sheet(CloudShareSheet::Services{m_teams, m_toaster,
                                            [this](const QString &text) { m_copied = text; Q_EMIT changed(); },
                                            [this](const QUrl &link) { m_opened = link.toString(); Q_EMIT changed(); return true; }})
    {
        // The key has to be in place before present() loads the store, which was given this key
        // store by reference.
        m_keys.stored = QByteArray(VaultKey::size, '\x5a');
        // Called for its effect on the sim only; the device it returns is not kept.
        m_sim.device(QStringLiteral("bao"), QStringLiteral("laptop"));
        CloudShareSheet::install(&m_sheet);
        connect(&m_toaster, &Toaster::currentChanged, this, &ShareBench::changed);
    }
    // The body runs before the members are destroyed, so the installed pointer is cleared while
    // m_sheet still exists.
    ~ShareBench() override { CloudShareSheet::install(nullptr); }

    QString toast() const { return m_toaster.current().text; }
    static QString shots()
    {
        const QString folder = QStringLiteral(ROVUDOVA_BINARY_DIR "/tests/uishots");
        QDir().mkpath(folder);
        return folder;
    }
    QString toastIcon() const { return m_toaster.current().icon; }

    // Presents the team's share with the first or the second handler.
    Q_INVOKABLE void present(bool second)
    {
        // Only the first call loads the store and creates the team. Later calls share the same
        // team, so invitations made by one test are still there for the next.
        if (!m_team) {
            wait(m_store.load());
            m_team = wait(m_teams.createTeam(QStringLiteral("Backend")));
        }
        const ck::SharePtr share = wait(m_teams.prepareShare(*m_team));
        m_sheet.present(share, [this, second](const ck::SharePtr &saved) {
            ++(second ? m_savedSecond : m_savedFirst);
            // Cleared first, so that a participant found in an earlier share cannot leave the flag
            // true.
            m_pendingManager = false;
            for (const ck::ParticipantPtr &p : saved->participants()) {
                if (p->userName() == m_sim.userRecordName(QStringLiteral("bao"))
                    && p->acceptanceStatus() == ck::ParticipantAcceptanceStatus::Pending
                    && p->permission() == ck::ParticipantPermission::ReadWrite)
                    m_pendingManager = true;
            }
            Q_EMIT changed();
        });
    }

Q_SIGNALS:
    void changed();

private:
    // Members are built in this order and destroyed in reverse: the sheet goes before the service
    // it uses, the service before the store, and the folder last. Moving a line changes what the
    // constructor may refer to.
    QTemporaryDir m_dir;
    CloudSim m_sim;
    ck::Container &m_anna;
    FakeKeyStore m_keys;
    UserDefaults m_defaults;
    ManualClock m_clock;
    VaultStore m_store;
    TeamService m_teams;
    Toaster m_toaster;
    CloudShareSheet m_sheet;
    std::optional<Team> m_team;
    int m_savedFirst = 0;
    int m_savedSecond = 0;
    bool m_pendingManager = false;
    QString m_copied;
    QString m_opened;
};

// Runs every tst_*.qml of qml/: the sharing dialog over the real sheet and team service.
class ShareTestSetup : public QuickTestSetup {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        // Counts and texts carry over if the slot runs again for another engine.
        if (!m_bench)
            m_bench = std::make_unique<ShareBench>();
        engine->rootContext()->setContextProperty(QStringLiteral("shareBench"), m_bench.get());
    }
    void cleanupTestCase()
    {
        // The context property is a plain pointer that owns nothing, so the bench is freed here,
        // ahead of the base class's own cleanup.
        m_bench.reset();
        QuickTestSetup::cleanupTestCase();
    }

private:
    std::unique_ptr<ShareBench> m_bench;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_cloudsharedialog_qml, ShareTestSetup)
#include "tst_cloudsharedialog_qml.moc"
