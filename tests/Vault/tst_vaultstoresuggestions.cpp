#include "VaultStoreFixture.h"

#include "Model/Fingerprint.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Suggestion = SecretSuggestion;
Q_DECLARE_METATYPE(SecretSuggestion)

// The suggestion value and the store's list of suggestions: dedupe, the cap, dismissal, what
// survives locking and a restart, and the values keys had before they were replaced.
class TestVaultStoreSuggestions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { f.reset(); }

    void identityAndEquality();
    void suggestKeepsTheFirstOfferOfAValue();
    void storedValuesAreNotOffered();
    void listHoldsTheNewestTwenty();
    void aBatchTellsOfItsOffersOnceAtItsEnd();
    void dismissalOutlivesTheRun();
    void dismissalWhileUnloadedLastsUntilTheNextLoad();
    void addingASecretRemovesItsSuggestions();
    void unloadDropsOnlyClipboardSuggestions();
    void offersOutliveARestart_data();
    void offersOutliveARestart();
    void keptOffersGoOnceSavedDismissedOrTrashed();
    void replacedValuesAreKnownNeverOffered();

private:
    std::unique_ptr<VaultStoreFixture> f;
};

namespace {

Detection detection(const QString &value)
{
    Detection d;
    d.value = value;
    d.kind = SecretKind::apiKey;
    d.confidence = 0.9;
    return d;
}

QStringList values(const QList<Suggestion> &suggestions)
{
    QStringList out;
    for (const Suggestion &s : suggestions)
        out.append(s.detection.value);
    return out;
}

} // namespace

void TestVaultStoreSuggestions::init()
{
    f = std::make_unique<VaultStoreFixture>();
    QVERIFY(f->load());
}

void TestVaultStoreSuggestions::identityAndEquality()
{
    const Detection d = Detection::detect(u"  sk-proj-abcdefghijklmnopqrstuvwxyz0123456789ABCD  "_s);
    const Suggestion fromClipboard{d, Suggestion::Clipboard{}};
    const Suggestion fromFile{d, Suggestion::DownloadedFile{u"/home/u/Downloads/key.json"_s}};
    QCOMPARE(fromClipboard.id(), shortFingerprint(d.value));
    QCOMPARE(fromClipboard.id().size(), 16);
    QCOMPARE(fromClipboard.id(), fromFile.id());
    QVERIFY(!(fromClipboard == fromFile));

    const Suggestion history1{d, Suggestion::AgentHistory{u"Claude Code"_s, u"/a.jsonl"_s}};
    const Suggestion history2{d, Suggestion::AgentHistory{u"Claude Code"_s, u"/b.jsonl"_s}};
    QVERIFY(!(history1 == history2));
    QVERIFY(history1 == (Suggestion{d, Suggestion::AgentHistory{u"Claude Code"_s, u"/a.jsonl"_s}}));
    QVERIFY(!(Suggestion{d, Suggestion::Agent{u"claude"_s}} == Suggestion{d, Suggestion::Agent{u"codex"_s}}));

    // Kind, confidence and the proposed name do not count.
    Detection other = d;
    other.kind = SecretKind::password;
    other.confidence = 0.1;
    other.name = u"Something"_s;
    QVERIFY((Suggestion{d, Suggestion::Clipboard{}}) == (Suggestion{other, Suggestion::Clipboard{}}));
    other.envName = u"OTHER_NAME"_s;
    QVERIFY(!((Suggestion{d, Suggestion::Clipboard{}}) == (Suggestion{other, Suggestion::Clipboard{}})));
}

void TestVaultStoreSuggestions::suggestKeepsTheFirstOfferOfAValue()
{
    QSignalSpy spy(f->store.get(), &VaultStore::suggestionsChanged);
    const Detection d = detection(u"value-offered-0000000001"_s);
    f->store->suggest(d, Suggestion::Clipboard{});
    f->store->suggest(d, Suggestion::AgentHistory{u"Codex"_s, u"/h.jsonl"_s});
    QCOMPARE(f->store->queries().suggestions().size(), 1);
    QVERIFY(f->store->queries().suggestions().at(0).isFromClipboard());
    QCOMPARE(spy.count(), 1);

    f->store->suggest(detection(u"value-offered-0000000002"_s), Suggestion::Agent{u"claude"_s});
    QCOMPARE(values(f->store->queries().suggestions()), (QStringList{u"value-offered-0000000002"_s, u"value-offered-0000000001"_s}));
    QCOMPARE(spy.count(), 2);
    // The agent's offer is kept with the vault, the copied one is not; no key changed, so
    // nothing is reported to cloud sync.
    QCOMPARE(f->fileOnDisk()->suggestions.size(), 1);
    QVERIFY(f->changes.isEmpty());
}

void TestVaultStoreSuggestions::storedValuesAreNotOffered()
{
    Secret aws = makeSecret(u"AWS"_s, u"AKIA-value-000000000001"_s);
    aws.fields = QList<SecretField>{SecretField{QUuid::createUuid(), u"Secret"_s, u"AWS_SECRET"_s, u"field-value-0001"_s, true}};
    QVERIFY(f->store->add(aws));
    f->store->suggest(detection(u"AKIA-value-000000000001"_s), Suggestion::Clipboard{});
    f->store->suggest(detection(u"field-value-0001"_s), Suggestion::Clipboard{});
    QVERIFY(f->store->queries().suggestions().isEmpty());
    f->store->suggest(detection(u"field-value-0001 "_s), Suggestion::Clipboard{});
    QCOMPARE(f->store->queries().suggestions().size(), 1);
}

void TestVaultStoreSuggestions::listHoldsTheNewestTwenty()
{
    for (int i = 1; i <= 21; ++i)
        f->store->suggest(detection(u"value-%1-00000000000000"_s.arg(i)), Suggestion::Clipboard{});
    QCOMPARE(f->store->queries().suggestions().size(), VaultStore::maxSuggestions);
    QCOMPARE(f->store->queries().suggestions().first().detection.value, u"value-21-00000000000000"_s);
    QCOMPARE(f->store->queries().suggestions().last().detection.value, u"value-2-00000000000000"_s);
}

// A scan offers its dozens of keys inside one batch: the screens that list offers are redrawn
// once for all of them, not once per offer.
void TestVaultStoreSuggestions::aBatchTellsOfItsOffersOnceAtItsEnd()
{
    QSignalSpy spy(f->store.get(), &VaultStore::suggestionsChanged);
    {
        VaultStore::Batch outer(*f->store);
        {
            VaultStore::Batch inner(*f->store);
            for (int i = 1; i <= 25; ++i)
                f->store->suggest(detection(u"value-%1-00000000000000"_s.arg(i)), Suggestion::AgentHistory{u"Codex"_s, u"/h"_s});
        }
        // Changed at once, told at the end of the outermost batch.
        QCOMPARE(f->store->queries().suggestions().size(), VaultStore::maxSuggestions);
        QCOMPARE(spy.count(), 0);
        QVERIFY(f->store->dismissSuggestion(f->store->queries().suggestions().first()));
        QCOMPARE(spy.count(), 0);
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(f->store->queries().suggestions().first().detection.value, u"value-24-00000000000000"_s);
    QCOMPARE(f->fileOnDisk()->suggestions.size(), VaultStore::maxSuggestions - 1);

    // A batch whose offers were all made before tells nothing.
    {
        VaultStore::Batch again(*f->store);
        f->store->suggest(detection(u"value-24-00000000000000"_s), Suggestion::AgentHistory{u"Codex"_s, u"/h"_s});
    }
    QCOMPARE(spy.count(), 1);
}

void TestVaultStoreSuggestions::dismissalOutlivesTheRun()
{
    const Detection declined = detection(u"value-declined-000000001"_s);
    f->store->suggest(declined, Suggestion::Clipboard{});
    f->store->suggest(detection(u"value-kept-0000000000001"_s), Suggestion::Clipboard{});
    const Suggestion offered = f->store->queries().suggestions().at(1);
    QCOMPARE(offered.detection.value, declined.value);

    f->store->dismissSuggestion(Suggestion{declined, Suggestion::Agent{u"claude"_s}});
    QCOMPARE(values(f->store->queries().suggestions()), QStringList{u"value-kept-0000000000001"_s});
    QVERIFY(f->fileOnDisk()->dismissedSuggestions.contains(offered.id()));
    f->store->suggest(declined, Suggestion::DownloadedFile{u"/d/key.json"_s});
    QCOMPARE(f->store->queries().suggestions().size(), 1);

    // The next run remembers the dismissal and still offers other values.
    VaultStore &next = f->reopen();
    QVERIFY(f->load());
    next.suggest(declined, Suggestion::Clipboard{});
    QVERIFY(next.queries().suggestions().isEmpty());
    next.suggest(detection(u"value-other-000000000001"_s), Suggestion::Clipboard{});
    QCOMPARE(next.queries().suggestions().size(), 1);
}

void TestVaultStoreSuggestions::dismissalWhileUnloadedLastsUntilTheNextLoad()
{
    QVERIFY(f->store->add(makeSecret(u"A"_s, u"value-a-000000000000001"_s)));
    const Detection d = detection(u"value-agent-000000000001"_s);
    f->store->suggest(d, Suggestion::Agent{u"claude"_s});
    f->store->unload();
    const QByteArray before = f->fileBytes();
    f->store->dismissSuggestion(f->store->queries().suggestions().at(0));
    QVERIFY(f->store->queries().suggestions().isEmpty());
    QCOMPARE(f->fileBytes(), before);
    QVERIFY(f->load());
    QVERIFY(f->store->queries().dismissedSuggestions().isEmpty());
    // The offer kept with the vault comes back with it.
    QCOMPARE(values(f->store->queries().suggestions()), QStringList{d.value});
}

void TestVaultStoreSuggestions::addingASecretRemovesItsSuggestions()
{
    f->store->suggest(detection(u"value-saved-000000000001"_s), Suggestion::Clipboard{});
    f->store->suggest(detection(u"value-other-000000000001"_s), Suggestion::Clipboard{});
    QSignalSpy spy(f->store.get(), &VaultStore::suggestionsChanged);
    QVERIFY(f->store->add(makeSecret(u"Saved"_s, u"value-saved-000000000001"_s)));
    QCOMPARE(values(f->store->queries().suggestions()), QStringList{u"value-other-000000000001"_s});
    QCOMPARE(spy.count(), 1);
    QVERIFY(f->store->add(makeSecret(u"Unrelated"_s, u"value-unrelated-00000001"_s)));
    QCOMPARE(spy.count(), 1);
}

void TestVaultStoreSuggestions::unloadDropsOnlyClipboardSuggestions()
{
    f->store->suggest(detection(u"value-1-000000000000001"_s), Suggestion::Clipboard{});
    f->store->suggest(detection(u"value-2-000000000000001"_s), Suggestion::AgentHistory{u"Codex"_s, u"/h"_s});
    f->store->suggest(detection(u"value-3-000000000000001"_s), Suggestion::DownloadedFile{u"/d/k.json"_s});
    f->store->suggest(detection(u"value-4-000000000000001"_s), Suggestion::Agent{u"claude"_s});
    f->store->suggest(detection(u"value-5-000000000000001"_s), Suggestion::Clipboard{});
    f->store->unload();
    QCOMPARE(values(f->store->queries().suggestions()),
             (QStringList{u"value-4-000000000000001"_s, u"value-3-000000000000001"_s, u"value-2-000000000000001"_s}));
}

void TestVaultStoreSuggestions::offersOutliveARestart_data()
{
    QTest::addColumn<Suggestion>("offer");
    QTest::addColumn<bool>("kept");
    Detection file = Detection::detect(u"AKIAIOSFODNN7EXAMPLE"_s);
    file.fields = {SecretField{QUuid::createUuid(), u"Secret access key"_s, u"AWS_SECRET_ACCESS_KEY"_s, u"field-value-0001"_s, true}};
    file.name = u"AWS (prod)"_s;
    Detection agent = Detection::detect(u"sk-proj-abcdefghijklmnopqrstuvwxyz0123456789ABCD"_s);
    agent.envName = u"OPENAI_API_KEY"_s;
    agent.notes = QStringList{u"claude gửi qua MCP"_s, u"for the demo"_s};
    QTest::newRow("found in a history") << Suggestion{Detection::detect(u"ghp_abcdefghijklmnopqrstuvwxyz0123456789"_s),
                                                      Suggestion::AgentHistory{u"Codex"_s, u"~/.codex/history.jsonl"_s}}
                                        << true;
    QTest::newRow("found in a download, with its fields") << Suggestion{file, Suggestion::DownloadedFile{u"/home/u/Downloads/k.csv"_s}} << true;
    QTest::newRow("offered by an agent") << Suggestion{agent, Suggestion::Agent{u"claude"_s}} << true;
    QTest::newRow("copied: only while the user is there")
        << Suggestion{Detection::detect(u"xoxb-1234567890-abcdefghijklmnop"_s), Suggestion::Clipboard{}} << false;
}

void TestVaultStoreSuggestions::offersOutliveARestart()
{
    QFETCH(Suggestion, offer);
    QFETCH(bool, kept);
    f->store->suggest(offer.detection, offer.origin);
    QCOMPARE(f->store->queries().suggestions().size(), 1);
    // Sealed with the vault: the file holds no value in clear.
    QVERIFY(!f->fileBytes().contains(offer.detection.value.toUtf8()));

    VaultStore &next = f->reopen();
    QVERIFY(f->load());
    if (!kept) {
        QVERIFY(next.queries().suggestions().isEmpty());
        return;
    }
    QCOMPARE(next.queries().suggestions().size(), 1);
    const Suggestion back = next.queries().suggestions().first();
    QVERIFY(back == offer);
    QCOMPARE(back.detection.kind, offer.detection.kind);
    QCOMPARE(back.detection.name, offer.detection.name);
    QCOMPARE(back.detection.confidence, offer.detection.confidence);
}

void TestVaultStoreSuggestions::keptOffersGoOnceSavedDismissedOrTrashed()
{
    f->store->suggest(detection(u"value-saved-000000000001"_s), Suggestion::AgentHistory{u"Codex"_s, u"/h"_s});
    f->store->suggest(detection(u"value-dismissed-00000001"_s), Suggestion::Agent{u"claude"_s});
    f->store->suggest(detection(u"value-trashed-0000000001"_s), Suggestion::DownloadedFile{u"/d/k.json"_s});
    f->store->suggest(detection(u"value-waiting-0000000001"_s), Suggestion::AgentHistory{u"Codex"_s, u"/h"_s});
    QVERIFY(f->store->add(makeSecret(u"Saved"_s, u"value-saved-000000000001"_s)));
    QVERIFY(f->store->dismissSuggestion(f->store->queries().suggestions().at(2)));
    f->store->removeDownloadedFileSuggestions(u"/d/k.json"_s);
    QCOMPARE(values(f->store->queries().suggestions()), QStringList{u"value-waiting-0000000001"_s});

    VaultStore &next = f->reopen();
    QVERIFY(f->load());
    QCOMPARE(values(next.queries().suggestions()), QStringList{u"value-waiting-0000000001"_s});
}

void TestVaultStoreSuggestions::replacedValuesAreKnownNeverOffered()
{
    Secret key = makeSecret(u"GitHub"_s, u"value-first-000000000001"_s);
    key.fields = QList<SecretField>{SecretField{QUuid::createUuid(), u"Org"_s, u"GH_ORG"_s, u"field-value-0001"_s, true}};
    key = *f->store->add(key);
    const QString firstFingerprint = key.fingerprint();
    key.value = u"value-second-00000000001"_s;
    QVERIFY(f->store->update(key));

    // The replaced value is known by its keyed hash, with the key's fingerprint of then.
    const std::optional<PastValue> past = f->store->queries().pastValueOf(u" value-first-000000000001\n"_s);
    QVERIFY(past);
    QCOMPARE(past->id, key.id);
    QCOMPARE(past->fingerprint, firstFingerprint);
    QVERIFY(!f->store->queries().pastValueOf(u"value-second-00000000001"_s));
    QVERIFY(!f->store->queries().pastValueOf(u"field-value-0001"_s));
    f->store->suggest(detection(u"value-first-000000000001"_s), Suggestion::AgentHistory{u"Codex"_s, u"/h"_s});
    QVERIFY(f->store->queries().suggestions().isEmpty());
    // Never the value itself, not even sealed.
    QVERIFY(!QJsonDocument(f->fileOnDisk()->toJson()).toJson().contains("value-first-000000000001"));

    // Known after a restart, and after a replacement fetched by cloud sync.
    VaultStore &next = f->reopen();
    QVERIFY(f->load());
    QVERIFY(next.queries().pastValueOf(u"value-first-000000000001"_s));
    Secret fetched = *next.queries().secretWithID(key.id);
    fetched.value = u"value-third-000000000001"_s;
    fetched.updatedAt = fetched.updatedAt.addSecs(60);
    QCOMPARE(next.mergeRemote(fetched), VaultStore::MergeResult::applied);
    QCOMPARE(next.queries().pastValueOf(u"value-second-00000000001"_s)->id, key.id);

    // A deleted key's values are nobody's: offered again.
    QVERIFY(next.deleteSecret(key.id));
    QVERIFY(!next.queries().pastValueOf(u"value-first-000000000001"_s));
    next.suggest(detection(u"value-first-000000000001"_s), Suggestion::Clipboard{});
    QCOMPARE(next.queries().suggestions().size(), 1);
}

QTEST_GUILESS_MAIN(TestVaultStoreSuggestions)
#include "tst_vaultstoresuggestions.moc"
