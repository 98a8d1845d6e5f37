#include "Support/InterfaceLanguage.h"

#include <QReadWriteLock>

namespace {

// Set on the GUI thread at a switch while pool threads may be writing sizes.
QReadWriteLock lock;
QString &current()
{
    static QString code;
    return code;
}

} // namespace

namespace InterfaceLanguage {

QString code()
{
    const QReadLocker locker(&lock);
    return current();
}

void setCode(const QString &code)
{
    const QWriteLocker locker(&lock);
    current() = code;
}

} // namespace InterfaceLanguage
