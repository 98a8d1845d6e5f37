// The settings file as the application finds it at start: any bytes. Reading gives defaults
// for what it cannot use, and never changes the file (a damaged one is moved aside only when
// something is written).

#include "FuzzSupport.h"
#include "Support/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    const QByteArray bytes = Fuzz::bytes(data, size);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    {
        const UserDefaults defaults(path);
        for (const QString &key : {QStringLiteral("clipboardSeconds"), QStringLiteral("scanEnabled"),
                                   QStringLiteral("language"), QStringLiteral("homeBookmark")}) {
            defaults.contains(key);
            defaults.value(key);
            defaults.intOrDefault(key, 60);
            defaults.boolOrDefault(key, true);
            defaults.stringOrDefault(key);
            defaults.doubleValue(key);
            defaults.dateValue(key);
            defaults.dataValue(key);
        }
    }
    QFile file(path);
    Fuzz::check(file.open(QIODevice::ReadOnly) && file.readAll() == bytes, "reading the settings changed the file");
    return 0;
}
