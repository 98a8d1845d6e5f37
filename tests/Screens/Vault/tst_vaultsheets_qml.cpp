#include "AppQuickTestSetup.h"
#include "FakeKeys.h"

#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Vault/RotateSheetModel.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/UserDefaults.h"
#include "Watchers/ClipboardWatcher.h"

#include <QtQuickTest>

#include <memory>

// What the sheet and panel tests may do with the window's services: an unlocked vault with
// one key to rotate at a time, the clipboard and the sounds of the fixture, and a clipboard
// watcher that polls when asked.
class SheetsDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString oldKey MEMBER m_oldKey CONSTANT)
    Q_PROPERTY(QString newKey MEMBER m_newKey CONSTANT)
    Q_PROPERTY(QString otherKey MEMBER m_otherKey CONSTANT)
public:
    explicit SheetsDriver(AppFixture &f)
        : m_f(f)
    {
        m_f.services.sounds = &m_sounds;
        m_f.services.clipboardWatcher = &m_watcher;
        m_watcher.setOnSuggestion([this](const SecretSuggestion &, int) { ++m_suggestionsShown; });
        m_f.unlock();
    }
    ~SheetsDriver() override { m_f.services.clipboardWatcher = nullptr; }

    // A new key "Khoá thử" of that service holding oldKey; the last one is replaced.
    Q_INVOKABLE QString seedKey(const QString &service)
    {
        if (!m_seeded.isNull())
            m_f.store().deleteSecret(m_seeded);
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = QStringLiteral("Khoá thử");
        secret.service = service;
        secret.value = m_oldKey;
        m_seeded = m_f.store().add(secret)->id;
        return m_seeded.toString(QUuid::WithoutBraces);
    }
    Q_INVOKABLE QString storedValue() const
    {
        const std::optional<Secret> secret = m_f.store().queries().secretWithID(m_seeded);
        return secret ? secret->value : QString();
    }
    Q_INVOKABLE void copy(const QString &text) { m_f.clipboard.copyPlain(text); }
    // One tick of the watcher's timer.
    Q_INVOKABLE void poll() { QCoro::waitFor(m_watcher.poll()); }
    Q_INVOKABLE bool capturing() const { return m_watcher.hasCapture(); }
    // How often the watcher showed a suggestion.
    Q_INVOKABLE int suggestionsShown() const { return m_suggestionsShown; }
    Q_INVOKABLE QString toastText() const { return m_f.toaster.current().text; }
    // What the clipboard watcher does with a copied text while the sheet shows.
    Q_INVOKABLE bool offer(QObject *model, const QString &text)
    {
        auto *rotate = qobject_cast<RotateSheetModel *>(model);
        return rotate && rotate->catchFromClipboard(text, std::nullopt);
    }

    Q_INVOKABLE void clearPasswordSettings()
    {
        for (const char *key : {"pwgen.length", "pwgen.digits", "pwgen.symbols", "pwgen.avoidAmbiguous"})
            m_f.defaults().remove(QLatin1String(key));
    }
    Q_INVOKABLE QVariant setting(const QString &key) const { return m_f.defaults().value(key); }

private:
    AppFixture &m_f;
    FakeSystemSounds m_sounds;
    SuggestionPanel m_panel{SuggestionPanel::Services{m_f.defaults(), m_sounds}, std::make_unique<FakeOneShotTimer>()};
    ClipboardWatcher m_watcher{ClipboardWatcher::Services{m_f.clipboard, m_f.defaults(), m_f.store(), m_f.lock, m_panel}};
    int m_suggestionsShown = 0;
    QUuid m_seeded;
    QString m_oldKey = QStringLiteral("sk-proj-") + FakeKeys::filler(48);
    QString m_newKey = QStringLiteral("sk-proj-") + FakeKeys::filler(48, QStringLiteral("Next7Fake8Key9Value0Demo"));
    QString m_otherKey = FakeKeys::githubClassic();
};

struct Setup : AppQuickTestSetup<SheetsDriver> {
    Setup() : AppQuickTestSetup("VaultSheetsTest") {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_vaultsheets_qml, Setup)

#include "tst_vaultsheets_qml.moc"
