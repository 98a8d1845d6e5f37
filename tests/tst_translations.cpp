#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Every text the sources look up must have a finished English entry. lupdate collects the
// texts of the sources into a copy of the committed table; whatever comes out unfinished is
// a text that was added without its translation (run `make translations`, then translate).
// A text with a count ("%n khoá") needs English's two forms, one and more ("%n key", "%n keys").
class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTextHasAnEnglishEntry();
};

void TestTranslations::everyTextHasAnEnglishEntry()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("rovudova_en.ts"));
    QVERIFY(QFile::copy(QStringLiteral(ROVUDOVA_SOURCE_DIR "/translations/rovudova_en.ts"), copy));
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(ROVUDOVA_SOURCE_DIR));
    QStringList arguments = QStringLiteral(LUPDATE_OPTIONS).split(QLatin1Char('|'));
    arguments << QStringLiteral("Rovudova") << QStringLiteral("-ts") << copy;
    lupdate.start(QStringLiteral(LUPDATE_PATH), arguments);
    QVERIFY(lupdate.waitForFinished(60000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAllStandardError().constData());

    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList missing;
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            // Either a text, or one <numerusform> per plural form of the language.
            QString text;
            QStringList forms;
            while (xml.readNext() != QXmlStreamReader::EndElement || xml.name() != QLatin1String("translation")) {
                if (xml.atEnd())
                    break;
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    forms.append(xml.readElementText());
            }
            const bool numerus = !forms.isEmpty();
            const bool empty = numerus ? forms.size() != 2 || forms.contains(QString()) : text.isEmpty();
            if (unfinished || empty)
                missing.append(context + QStringLiteral(": ") + source);
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("texts without an English entry:\n  ") + missing.join(QStringLiteral("\n  "))));
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
