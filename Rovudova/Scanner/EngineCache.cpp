#include "Scanner/EngineCache.h"

#include "Model/VaultSealing.h"
#include "Support/AtomicFile.h"
#include "Support/Logging.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <openssl/crypto.h>

namespace LeakScan {

namespace {

constexpr qsizetype nameSize = 32;

// Binds the sealed box to this use and to its name, so a box moved under another name or
// into another file of ours does not open.
QString associatedText(const QByteArray &name)
{
    return QStringLiteral("rovudova.scan-engine.v1:") + QString::fromLatin1(name.toHex());
}

} // namespace

SealedEngineCache::SealedEngineCache(QString path, QByteArray nameKey, VaultKey sealKey)
    : m_path(std::move(path))
    , m_nameKey(std::move(nameKey))
    , m_sealKey(std::move(sealKey))
{
}

QByteArray SealedEngineCache::nameOf(QByteArrayView source) const
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, m_nameKey);
    mac.addData(source.data(), source.size());
    return mac.result();
}

std::optional<QByteArray> SealedEngineCache::find(QByteArrayView source) const
{
    const ::Result<QByteArray> read = AtomicFile::readRegularFile(m_path, largestFile);
    if (!read)
        return std::nullopt;
    const QByteArray &bytes = read.value();
    if (bytes.size() < nameSize + VaultSealing::overhead)
        return std::nullopt;
    const QByteArray name = nameOf(source);
    if (CRYPTO_memcmp(bytes.constData(), name.constData(), nameSize) != 0)
        return std::nullopt;
    auto opened = VaultSealing::open(bytes.sliced(nameSize), m_sealKey, associatedText(name));
    if (!opened)
        return std::nullopt;
    return std::move(opened).value();
}

void SealedEngineCache::keep(QByteArrayView source, const QByteArray &database) const
{
    const QByteArray name = nameOf(source);
    const auto sealed = VaultSealing::seal(database, m_sealKey, associatedText(name));
    if (!sealed)
        return;
    // A cache that cannot be written costs the next run a compile, nothing more.
    if (const auto written = AtomicFile::write(m_path, name + sealed.value()); !written)
        qCWarning(lcScanner) << "the compiled search is not kept:" << written.errorMessage();
}

} // namespace LeakScan
