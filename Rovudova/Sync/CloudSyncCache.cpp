#include "Sync/CloudSyncCache.h"

#include "Support/AtomicFile.h"
#include "Support/Logging.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace CloudSyncCache {

namespace {

// Far above any real state: 10,000 pending changes take about a megabyte.
constexpr qint64 kMaxFileSize = qint64(64) * 1024 * 1024;

// A JSON string of a text, as QJsonDocument would write it.
void appendJsonString(QByteArray &out, const QString &text)
{
    out += '"';
    // Record names are plain ASCII: written as they stand, without a UTF-8 copy.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x80 && c != QLatin1Char('"') && c != QLatin1Char('\\');
    });
    if (plain) {
        for (const QChar c : text)
            out += char(c.unicode());
        out += '"';
        return;
    }
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

std::optional<QByteArray> readFile(const QString &path)
{
    Result<QByteArray> bytes = AtomicFile::readRegularFile(path, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

// Record name → bytes, as a JSON object of base64 texts. Anything unreadable is an empty map.
QHash<QString, QByteArray> readByteMap(const QString &path)
{
    QHash<QString, QByteArray> map;
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return map;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return map;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        const auto decoded = QByteArray::fromBase64Encoding(it.value().toString().toLatin1(),
                                                             QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return {};
        map.insert(it.key(), *decoded);
    }
    return map;
}

// Written out by hand: a QJsonObject inserts each key in O(n), which a cache of 10,000 records
// rewritten after every batch of a first run cannot afford.
void writeByteMap(const QString &path, const QHash<QString, QByteArray> &map)
{
    qsizetype size = 2;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        size += it.key().size() * 6 + (it.value().size() + 2) / 3 * 4 + 6;
    QByteArray json;
    json.reserve(size);
    json += '{';
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it != map.cbegin())
            json += ',';
        appendJsonString(json, it.key());
        json += ":\"";
        json += it.value().toBase64();
        json += '"';
    }
    json += '}';
    const Result<void> written = AtomicFile::write(path, json);
    if (!written)
        qCWarning(lcSync).noquote() << "could not write" << path << ":" << written.errorMessage();
}

std::optional<ck::SyncEngineState::Serialization> readState(const QString &path)
{
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return ck::SyncEngineState::Serialization::fromJson(*bytes);
}

} // namespace CloudSyncCache
