// A file a watcher or the scanner picked up: the first piece is its name, the rest its bytes.
// They go through the bounded read of the real file and the decoder, then the classifier.

#include "Detection/BoundedFile.h"
#include "Detection/CredentialFile.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    QList<QByteArray> parts = Fuzz::pieces(data, size);
    QString name = parts.size() > 1 ? QString::fromUtf8(parts.takeFirst()) : QStringLiteral(".env");
    const QByteArray content = parts.join('\x1e');

    // The name only as the last part of a path in our own folder: it is what the classifier
    // reads, not a place to write to.
    name.replace(u'/', u'_').replace(QChar(0), u'_');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("credentials");
    const QString path = folder.filePath(name.left(200));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
        file.close();
        CredentialFile::isCandidate(name, content.size());
        CredentialFile::parse(path);
        if (const auto opened = BoundedFile::open(path)) {
            if (const auto read = opened->readAll(1 << 20))
                Fuzz::check(*read == content, "the bounded read changed the bytes");
        }
        QFile::remove(path);
    }

    const QString text = BoundedFile::decode(content);
    CredentialFile::classify(name, text);
    CredentialFile::parseAWSCSV(text);
    CredentialFile::detectFromPairs(Detection::parsePairs(text));
    return 0;
}

// The patterns are compiled (and the crypto library set up) at first use, which under the
// sanitizers takes longer than the time an input may: pay it before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char sample[] = ".env\x1e" "AWS_ACCESS_KEY_ID=AKIAIOSFODNN7EXAMPLE";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(sample), sizeof sample - 1);
    return 0;
}
