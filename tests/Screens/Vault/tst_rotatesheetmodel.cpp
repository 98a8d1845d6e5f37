/*
 * Exercises the view model of the rotate sheet against an unlocked vault that holds one OpenAI
 * key. init() stores that key and points a fresh RotateSheetModel at its id; the model works on
 * the fixture's store, clipboard and toaster and on a fake sound player, so the tests read its
 * effects there. A new value reaches the model by a catch, which is accepted at once but applied
 * only when events are next processed, or by paste(), which takes effect immediately. save() then
 * writes the value to the vault, and the two failure tests check that a refused save leaves the
 * sheet and the clipboard as they were.
 */
#include "AppFixture.h"
#include "FakeKeys.h"
#include "Model/MaskedPreview.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Screens/Vault/RotateSheetModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The old and the new value share their prefix, so both are recognised as OpenAI keys and only the
// filler tells them apart.
const QString oldOpenAI = u"sk-proj-"_s + FakeKeys::filler(48);
const QString newOpenAI = u"sk-proj-"_s + FakeKeys::filler(48, u"Next7Fake8Key9Value0Demo"_s);
const QString githubToken = FakeKeys::githubClassic();

// Builds a detection by hand, so that a row can set the confidence exactly, such as 0.49 against
// 0.5. An empty provider leaves the field unset instead of looking up an empty id.
Detection candidate(const QString &value, const QString &provider, double confidence)
{
    Detection detection;
    detection.value = value;
    detection.provider = provider.isEmpty() ? std::nullopt : ServiceProvider::forID(provider);
    detection.confidence = confidence;
    return detection;
}

} // namespace

// The rotate sheet's view model: which copied key the automatic catch takes, the paste
// button, and what a save does to the vault, the clipboard and the sheet, also when it fails.
class TestRotateSheetModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<AppFixture>();
        f->unlock();
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = u"OpenAI của tôi"_s;
        secret.service = u"openai"_s;
        secret.value = oldOpenAI;
        // The copy that add() returns is kept: later tests look the key up by its id and build
        // variants of it.
        stored = *f->store().add(secret);
        model = std::make_unique<RotateSheetModel>(
            RotateSheetModel::Services{f->store(), f->clipboard, f->toaster, sounds});
        // The model is given only the id, which is why a key deleted later can be missing when
        // save() runs.
        model->setSecretId(stored.id.toString());
    }
    void cleanup()
    {
        // The model goes first, because it works on the store, clipboard and toaster that the
        // fixture owns.
        model.reset();
        f.reset();
        // The sounds are a plain member that init() does not rebuild. Without this reset a test
        // would see the sounds played before it, and the list that one test empties would stay
        // empty.
        sounds = FakeSystemSounds();
    }

    void chooseCatch_data();
    void chooseCatch();
    void catchesTheNewKeyBesideTheOldOne();
    void catchTakesNothingWithoutANewKey_data();
    void catchTakesNothingWithoutANewKey();
    void hookOfAClosedSheetTakesNothing();
    void pasteTakesWhateverIsThere();
    void saveStoresTheRotationAndEmptiesTheClipboard();
    void saveOfAKeyThatIsGoneKeepsEverything();
    void saveThatCannotBeWrittenKeepsEverything();
    void providerPage_data();
    void providerPage();

private:
    // The automatic catch as the watcher makes it; its result is applied after this turn.
    bool offer(const QString &text, const std::optional<QString> &host = std::nullopt)
    {
        // The return value is the answer the watcher gets at once. The caught value itself arrives
        // only with the processEvents() below, so a test that reads the model after offer() sees
        // the final state.
        const bool taken = model->catchFromClipboard(text, host);
        QCoreApplication::processEvents();
        return taken;
    }

    std::unique_ptr<AppFixture> f;
    FakeSystemSounds sounds;
    Secret stored;
    // Declared after the fixture, so it is also destroyed before it if cleanup() has not run.
    std::unique_ptr<RotateSheetModel> model;
};

// The rows pin down the choice: candidates below 0.5 and the stored value are dropped first, then
// the key's own provider wins, and otherwise the highest confidence does.
void TestRotateSheetModel::chooseCatch_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QList<Detection>>("candidates");
    QTest::addColumn<QString>("expected"); // empty: nothing taken

    const QString stripe = FakeKeys::stripeLive();
    // GitHub at 0.9 beats Stripe at 0.95 because the key being rotated is a GitHub one.
    QTest::newRow("own provider after a more confident one")
        << u"github"_s << QList{candidate(stripe, u"stripe"_s, 0.95), candidate(githubToken, u"github"_s, 0.9)}
        << githubToken;
    QTest::newRow("no catalogue provider: the most confident")
        << u"máy chủ nội bộ"_s << QList{candidate(stripe, u"stripe"_s, 0.95), candidate(githubToken, u"github"_s, 0.9)}
        << stripe;
    // Both candidates pass the limit and neither is from OpenAI, so 0.6 beats 0.55.
    QTest::newRow("no provider of its own among them: the most confident")
        << u"openai"_s << QList{candidate(stripe, u"stripe"_s, 0.6), candidate(githubToken, u"github"_s, 0.55)} << stripe;
    QTest::newRow("0.49 ignored") << u"openai"_s << QList{candidate(newOpenAI, u"openai"_s, 0.49)} << QString();
    QTest::newRow("0.5 taken") << u"openai"_s << QList{candidate(newOpenAI, u"openai"_s, 0.5)} << newOpenAI;
    // The limit comes before the provider preference: GitHub at 0.49 is already out, which leaves
    // Stripe at 0.7.
    QTest::newRow("own provider below 0.5 passed over")
        << u"github"_s << QList{candidate(stripe, u"stripe"_s, 0.7), candidate(githubToken, u"github"_s, 0.49)} << stripe;
    // The old value would win on both provider and confidence, so this row fails if it is dropped
    // too late.
    QTest::newRow("old value never taken")
        << u"openai"_s << QList{candidate(oldOpenAI, u"openai"_s, 0.99), candidate(githubToken, u"github"_s, 0.6)}
        << githubToken;
    QTest::newRow("only the old value") << u"openai"_s << QList{candidate(oldOpenAI, u"openai"_s, 0.99)} << QString();
    QTest::newRow("nothing") << u"openai"_s << QList<Detection>{} << QString();
}

void TestRotateSheetModel::chooseCatch()
{
    QFETCH(QString, service);
    QFETCH(QList<Detection>, candidates);
    QFETCH(QString, expected);
    // Only the service differs from the stored key. Its value stays the old OpenAI one, which is
    // what the "old value" rows are compared with.
    Secret secret = stored;
    secret.service = service;
    const std::optional<Detection> choice = RotateSheetModel::chooseCatch(candidates, secret);
    QCOMPARE(choice ? choice->value : QString(), expected);
}

void TestRotateSheetModel::catchesTheNewKeyBesideTheOldOne()
{
    QSignalSpy changed(model.get(), &RotateSheetModel::newValueChanged);
    const QString page = u"Old key: "_s + oldOpenAI + u"\nYour new secret key: "_s + newOpenAI + u"\n"_s;
    // The page holds both keys, as a provider's site may show them. The old one must not be taken,
    // though it comes first in the text.
    QVERIFY(model->catchFromClipboard(page, u"platform.openai.com"_s));
    // Applied after the watcher's poll, not inside it.
    QVERIFY(!model->hasNewValue());
    QCOMPARE(sounds.played, QStringList());
    // Runs the queued result; the value, the flags, the sound and the single change signal below
    // all come from this turn.
    QCoreApplication::processEvents();

    QCOMPARE(model->newValue(), newOpenAI);
    QVERIFY(model->detection() && model->detection()->provider && model->detection()->provider->id == u"openai"_s);
    QVERIFY(model->autoCaught());
    QVERIFY(model->canSave());
    QVERIFY(!model->isOldValue());
    QCOMPARE(model->newValuePreview(), maskedPreview(newOpenAI));
    QCOMPARE(sounds.played, QStringList{u"Glass"_s});
    QCOMPARE(changed.count(), 1);

    // A second catch of a key plays the sound again; a missing sound is skipped.
    sounds.available.clear();
    // A GitHub token is taken even though the sheet rotates an OpenAI key, since no candidate of
    // its own provider competes. The list of played sounds stays at one entry, because the fake
    // has no sound left to play.
    QVERIFY(offer(githubToken));
    QCOMPARE(model->newValue(), githubToken);
    QCOMPARE(sounds.played, QStringList{u"Glass"_s});
}

void TestRotateSheetModel::catchTakesNothingWithoutANewKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("prose") << u"Nothing to see here, just words."_s;
    // This text does contain a recognisable key. It is refused because that key equals the stored
    // value.
    QTest::newRow("the old key again") << u"OPENAI_API_KEY="_s + oldOpenAI;
    QTest::newRow("empty") << QString();
}

void TestRotateSheetModel::catchTakesNothingWithoutANewKey()
{
    QFETCH(QString, text);
    QVERIFY(!offer(text));
    QVERIFY(!model->hasNewValue());
    QVERIFY(!model->autoCaught());
    QCOMPARE(sounds.played, QStringList());
}

void TestRotateSheetModel::hookOfAClosedSheetTakesNothing()
{
    // The hook can outlive the model, so it has to find out at each call whether the model is
    // still there. The first call is accepted and its result is still queued when the model is
    // destroyed; processing events afterwards must drop that result without a sound.
    const RotateSheetModel::CaptureHook hook = model->captureHook();
    QVERIFY(hook(newOpenAI, std::nullopt));
    model.reset();
    QVERIFY(!hook(newOpenAI, std::nullopt));
    QCoreApplication::processEvents();
    QCOMPARE(sounds.played, QStringList());
}

void TestRotateSheetModel::pasteTakesWhateverIsThere()
{
    // The spaces and the variable name around the key are stripped, so the model ends up with the
    // bare value.
    f->clipboard.copyPlain(u"  OPENAI_API_KEY="_s + oldOpenAI + u"  "_s);
    model->paste();
    // The old key: shown, but it cannot be saved; no sound for a paste.
    QCOMPARE(model->newValue(), oldOpenAI);
    QVERIFY(model->isOldValue());
    QVERIFY(!model->canSave());
    QVERIFY(!model->autoCaught());
    QVERIFY(!model->save());
    QCOMPARE(sounds.played, QStringList());

    // A later catch marks the value as caught again; a paste after it does not.
    QVERIFY(offer(newOpenAI));
    QVERIFY(model->autoCaught());
    // autoCaught() follows the latest source of the value, so the paste has to reset what the
    // catch has just set.
    f->clipboard.copyPlain(githubToken);
    model->paste();
    QCOMPARE(model->newValue(), githubToken);
    QVERIFY(!model->autoCaught());

    // An empty clipboard changes nothing.
    QGuiApplication::clipboard()->clear();
    model->paste();
    QCOMPARE(model->newValue(), githubToken);
}

void TestRotateSheetModel::saveStoresTheRotationAndEmptiesTheClipboard()
{
    QVERIFY(offer(newOpenAI));
    // The user copied something else since, with a clear pending from an earlier copy.
    f->clipboard.copy(u"an earlier copy"_s);
    f->clipboard.copyPlain(u"something else"_s);
    // An hour passes, so that the rotation time checked below cannot be mistaken for the time the
    // key was added.
    f->vault.clock.advanceSeconds(3600);
    QSignalSpy done(model.get(), &RotateSheetModel::done);

    QVERIFY(model->save());
    const std::optional<Secret> saved = f->store().queries().secretWithID(stored.id);
    QVERIFY(saved);
    QCOMPARE(saved->value, newOpenAI);
    QCOMPARE(saved->rotatedAt, f->vault.clock.now());
    // The clipboard is emptied although it no longer holds the new key, and the pending clear is
    // cancelled with it.
    QCOMPARE(f->clipboard.text(), std::nullopt);
    QVERIFY(!f->clipboard.clearsAt());
    QVERIFY(!f->clipboard.isClearPending());
    QCOMPARE(f->toaster.current().text, u"Đã rotate OpenAI của tôi"_s);
    QCOMPARE(f->toaster.current().icon, u"arrow.triangle.2.circlepath"_s);
    QCOMPARE(done.count(), 1);

    // On disk, as the next start reads it.
    const std::optional<VaultFile> onDisk = f->vault.fileOnDisk();
    QVERIFY(onDisk);
    QCOMPARE(onDisk->items.size(), 1);
    QCOMPARE(onDisk->items.first().value, newOpenAI);
}

void TestRotateSheetModel::saveOfAKeyThatIsGoneKeepsEverything()
{
    QVERIFY(offer(newOpenAI));
    f->clipboard.copyPlain(newOpenAI);
    // The key disappears between the catch and the save. The model still holds the new value, so
    // canSave() stays true and only save() itself finds out.
    QVERIFY(f->store().deleteSecret(stored.id));
    QSignalSpy done(model.get(), &RotateSheetModel::done);

    QVERIFY(!model->save());
    QCOMPARE(done.count(), 0);
    QCOMPARE(model->newValue(), newOpenAI);
    QVERIFY(model->canSave());
    QCOMPARE(f->clipboard.text(), newOpenAI);
    QCOMPARE(f->toaster.current().text, u"Key không còn tồn tại"_s);
    QVERIFY(f->toaster.current().isDanger());
}

void TestRotateSheetModel::saveThatCannotBeWrittenKeepsEverything()
{
    QVERIFY(offer(newOpenAI));
    f->clipboard.copyPlain(newOpenAI);
    AtomicFile::Options full;
    // Every write fails the way write() does on a full disk: -1 with errno set to ENOSPC.
    full.writeChunk = [](int, const char *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    f->store().setWriteOptions(full);
    QSignalSpy done(model.get(), &RotateSheetModel::done);

    QVERIFY(!model->save());
    QCOMPARE(done.count(), 0);
    // The store's memory must hold the old value too, or the running app would show a rotation
    // that the file does not have.
    QCOMPARE(f->store().queries().secretWithID(stored.id)->value, oldOpenAI);
    QCOMPARE(f->clipboard.text(), newOpenAI);
    QVERIFY(!f->store().loadErrorText().isEmpty());
    QCOMPARE(f->toaster.current().text, f->store().loadErrorText());
    QVERIFY(f->toaster.current().isDanger());

    // Room again: the same sheet saves.
    f->store().setWriteOptions({});
    // Default options bring back normal writing. No second catch is needed, because the failed
    // save kept the new value in the model.
    QVERIFY(model->save());
    QCOMPARE(f->store().queries().secretWithID(stored.id)->value, newOpenAI);
}

void TestRotateSheetModel::providerPage_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("hasPage");
    QTest::addColumn<QString>("host");
    QTest::newRow("catalogue provider") << u"openai"_s << true << u"platform.openai.com"_s;
    QTest::newRow("provider without a page") << u"ssh"_s << false << QString();
    QTest::newRow("free text") << u"máy chủ nội bộ"_s << false << QString();
}

void TestRotateSheetModel::providerPage()
{
    QFETCH(QString, service);
    QFETCH(bool, hasPage);
    QFETCH(QString, host);
    // The value stays an OpenAI key in all three rows, so the rows without a page also show that
    // the page follows the service and not the value.
    Secret secret = stored;
    secret.service = service;
    secret.envName = QString();
    // The variant is handed to the model directly and is never stored.
    model->setSecret(secret);
    QCOMPARE(model->hasProviderPage(), hasPage);
    QCOMPARE(model->providerHost(), host);
    QCOMPARE(model->subtitle(), u"OpenAI của tôi"_s);
}

QTEST_MAIN(TestRotateSheetModel)

#include "tst_rotatesheetmodel.moc"
