#include "Model/VaultFileEncoder.h"
#include "Model/VaultSealing.h"

#include <QJsonDocument>
#include <QTest>
#include <QThreadPool>

#include <future>
#include <mutex>

using namespace Qt::StringLiterals;

// The vault document's JSON with each secret's encoding kept between calls: it must always
// read back as the document's own encoding, and reuse only what it was not told has changed.
class TestVaultFileEncoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAsTheDocumentsOwnEncoding_data();
    void readsAsTheDocumentsOwnEncoding();
    void reusesWhatWasNotInvalidated();
    void duplicateIdentitiesAreEncodedEach();
    void primedEncodingsAreTakenUnlessInvalidated();
    void encodeJoinsAnUnfinishedPriming_data();
    void encodeJoinsAnUnfinishedPriming();
    void sealedJsonOpensAsTheDocument();
};

namespace {

Secret secret(const QString &name, const QString &value)
{
    Secret s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.value = value;
    s.updatedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, Qt::UTC);
    return s;
}

VaultFile fullDocument()
{
    VaultFile doc;
    doc.items = {secret(u"A"_s, u"value \"quoted\" \\ ü 😀"_s), secret(u"B"_s, u"value-b"_s)};
    doc.tombstones.insert(QUuid::createUuid(), QDateTime::fromMSecsSinceEpoch(1'700'000'000'500, Qt::UTC));
    doc.dismissedSuggestions = {u"ba7816bf8f01cfea"_s};
    doc.teams = QList<Team>{Team{u"team-1"_s, u"_owner"_s, u"Nhóm"_s, true, true, 30}};
    return doc;
}

QJsonObject parsed(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

void TestVaultFileEncoder::readsAsTheDocumentsOwnEncoding_data()
{
    QTest::addColumn<VaultFile>("document");
    QTest::newRow("full") << fullDocument();
    QTest::newRow("empty, no team list") << VaultFile();
    VaultFile noItems = fullDocument();
    noItems.items.clear();
    QTest::newRow("no secrets") << noItems;
}

void TestVaultFileEncoder::readsAsTheDocumentsOwnEncoding()
{
    QFETCH(VaultFile, document);
    VaultFileEncoder encoder;
    const QJsonObject expected = document.toJson();
    QCOMPARE(parsed(encoder.encode(document)), expected);
    // The second time from kept encodings: still the same.
    QCOMPARE(parsed(encoder.encode(document)), expected);
    QCOMPARE(encoder.keptCount(), document.items.size());
}

void TestVaultFileEncoder::reusesWhatWasNotInvalidated()
{
    VaultFile document = fullDocument();
    VaultFileEncoder encoder;
    (void)encoder.encode(document);

    // Changed without telling the encoder: the kept encoding is what it writes. This is the
    // contract the store keeps by invalidating every secret it changes.
    document.items[0].note = u"changed"_s;
    QCOMPARE(parsed(encoder.encode(document))[u"items"_s][0][u"note"_s].toString(), QString());
    encoder.invalidate(document.items[0].id);
    QCOMPARE(parsed(encoder.encode(document)), document.toJson());

    // Removed secrets are forgotten; the order of items is the document's.
    document.items.removeFirst();
    document.items.prepend(secret(u"C"_s, u"value-c"_s));
    QCOMPARE(parsed(encoder.encode(document)), document.toJson());
    QCOMPARE(encoder.keptCount(), 2);
    encoder.clear();
    QCOMPARE(encoder.keptCount(), 0);
    QCOMPARE(parsed(encoder.encode(document)), document.toJson());
}

void TestVaultFileEncoder::duplicateIdentitiesAreEncodedEach()
{
    VaultFile document = fullDocument();
    VaultFileEncoder encoder;
    (void)encoder.encode(document);
    Secret twin = document.items.at(0);
    twin.note = u"the other one"_s;
    document.items.append(twin);
    QCOMPARE(parsed(encoder.encode(document)), document.toJson());
    document.items[2].note = u"changed again"_s;
    QCOMPARE(parsed(encoder.encode(document)), document.toJson());
}

// A loaded vault is encoded in the background; the next encode takes those encodings, except
// for secrets changed meanwhile, a twin's, and anything primed before a clear.
void TestVaultFileEncoder::primedEncodingsAreTakenUnlessInvalidated()
{
    VaultFile document = fullDocument();
    document.items.append(secret(u"C"_s, u"value-c"_s));
    VaultFileEncoder encoder;
    encoder.prime(document.items);
    document.items[0].note = u"changed after the load"_s;
    encoder.invalidate(document.items[0].id);
    encoder.waitForPriming();
    QCOMPARE(parsed(encoder.encode(document)), document.toJson());
    QCOMPARE(encoder.keptCount(), 3);

    // Cleared (a lock, a reload) before anything was encoded: nothing of the priming is kept.
    encoder.clear();
    encoder.prime(document.items);
    encoder.clear();
    QCOMPARE(encoder.keptCount(), 0);
    document.items[1].note = u"changed while locked"_s;
    QCOMPARE(parsed(encoder.encode(document)), document.toJson());

    // Two secrets under one identity: neither primed encoding is taken.
    Secret twin = document.items.at(2);
    twin.note = u"the twin"_s;
    document.items.append(twin);
    encoder.clear();
    encoder.prime(document.items);
    encoder.waitForPriming();
    QCOMPARE(parsed(encoder.encode(document)), document.toJson());
    QCOMPARE(encoder.keptCount(), 2);
}

void TestVaultFileEncoder::encodeJoinsAnUnfinishedPriming_data()
{
    QTest::addColumn<qsizetype>("heldAfter");
    QTest::newRow("pool threads not started") << qsizetype(0);
    QTest::newRow("one batch each encoded") << qsizetype(1);
}

// A change right after a load, while the loaded secrets are still being encoded on pool
// threads: the save takes what the pool threads made and encodes the rest itself, without
// waiting for threads that are held, and writes the same bytes as an encoding from scratch.
void TestVaultFileEncoder::encodeJoinsAnUnfinishedPriming()
{
    QFETCH(qsizetype, heldAfter);
    VaultFile document = fullDocument();
    // Two batches more than the pool threads take, the last one short, and a twin of the
    // first secret in it.
    const qsizetype threads = VaultFileEncoder::primingThreads(8 * VaultFileEncoder::primingBatch);
    const qsizetype batches = threads + 2;
    while (document.items.size() < (batches - 1) * VaultFileEncoder::primingBatch + 10)
        document.items.append(secret(u"S%1"_s.arg(document.items.size()), u"value-%1"_s.arg(document.items.size())));
    Secret twin = document.items.at(0);
    twin.note = u"the twin"_s;
    document.items.append(twin);
    const qsizetype count = document.items.size();
    QCOMPARE(VaultFileEncoder::primingThreads(count), threads);

    std::mutex mutex;
    qsizetype heldThreads = 0;
    std::promise<void> held, released;
    std::shared_future<void> release = released.get_future().share();
    VaultFileEncoder encoder;
    encoder.setPrimingHook([&, release, heldAfter, threads](qsizetype batchesDone) {
        if (batchesDone != heldAfter)
            return;
        {
            const std::lock_guard lock(mutex);
            if (++heldThreads == threads)
                held.set_value();
        }
        release.wait();
    });
    encoder.prime(document.items);
    held.get_future().wait();

    // Changed while the pool threads hold: one secret of the first batch, one of the last.
    for (const qsizetype changed : {qsizetype(3), count - 3}) {
        document.items[changed].note = u"changed after the load"_s;
        encoder.invalidate(document.items.at(changed).id);
    }
    const QByteArray written = encoder.encode(document);
    released.set_value();
    QThreadPool::globalInstance()->waitForDone();

    VaultFileEncoder scratch;
    QCOMPARE(written, scratch.encode(document));
    // Each secret encoded once: what the pool threads did not, the two changed, and the twins,
    // which are encoded at every save.
    const qsizetype byPool = heldAfter * threads * VaultFileEncoder::primingBatch;
    QCOMPARE(encoder.encodedOnCallerCount(), count - byPool + 2 + 2);
    QCOMPARE(encoder.keptCount(), count - 2);
    // The next save reuses all of it.
    QCOMPARE(encoder.encode(document), written);
    QCOMPARE(encoder.encodedOnCallerCount(), count - byPool + 2 + 2 + 2);
}

void TestVaultFileEncoder::sealedJsonOpensAsTheDocument()
{
    const VaultFile document = fullDocument();
    const VaultKey key = *VaultKey::fromBytes(QByteArray(VaultKey::size, '\x11'));
    VaultFileEncoder encoder;
    const Result<QByteArray> sealed = sealVaultJson(encoder.encode(document), key);
    QVERIFY(sealed.ok());
    const Result<VaultFile> opened = openVaultFile(sealed.value(), key);
    QVERIFY2(opened.ok(), qPrintable(opened.errorMessage()));
    QCOMPARE(opened.value(), document);
}

QTEST_GUILESS_MAIN(TestVaultFileEncoder)
#include "tst_vaultfileencoder.moc"
