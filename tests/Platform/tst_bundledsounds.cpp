// The bundled sounds: every name the application plays is there and is a sound Qt can load;
// an unknown name plays nothing.

#include "Platform/Sound/BundledSounds.h"

#include <QFile>
#include <QSoundEffect>
#include <QTest>

// Each test comes as a pair: the _data slot fills a table of names, and the slot of the same name
// runs once for each row. The loading test looks for the resource, then decodes it in a
// QSoundEffect of its own, and only then asks BundledSounds to play, so the failing step tells the
// cause.
class TestBundledSounds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySoundLoads_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"Glass", "Ping", "Funk", "Sosumi"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everySoundLoads()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::exists(BundledSounds::resourcePath(name)));
        QSoundEffect effect;
        effect.setSource(QUrl(QStringLiteral("qrc") + BundledSounds::resourcePath(name)));
        // Loading goes on in the event loop. An Error status ends the wait too, and the comparison
        // below then reports it.
        QTRY_VERIFY(effect.status() != QSoundEffect::Loading && effect.status() != QSoundEffect::Null);
        QCOMPARE(effect.status(), QSoundEffect::Ready);
        BundledSounds sounds;
        QVERIFY(sounds.play(name));
    }

    void unknownNamesPlayNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << QStringLiteral("Basso");
        QTest::newRow("empty") << QString();
        QTest::newRow("a path") << QStringLiteral("../sounds/Glass");
        QTest::newRow("other case") << QStringLiteral("glass");
    }

    void unknownNamesPlayNothing()
    {
        QFETCH(QString, name);
        BundledSounds sounds;
        QVERIFY(!sounds.play(name));
    }
};

QTEST_MAIN(TestBundledSounds)
#include "tst_bundledsounds.moc"
