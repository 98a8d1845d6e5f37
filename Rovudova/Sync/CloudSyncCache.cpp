#include "Sync/CloudSyncCache.h"

#include "Model/Fingerprint.h"
#include "Support/AtomicFile.h"
#include "Support/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CloudSyncCache {

namespace {

// Far above any real state: 10,000 pending changes take about a megabyte.
constexpr qint64 kMaxFileSize = qint64(64) * 1024 * 1024;
// A journal smaller than this is never worth a whole write by itself.
constexpr qint64 kJournalFloor = 64 * 1024;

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

// Name → bytes from a JSON object of base64 texts, or null for a name taken out (only in a
// journal's step). None when anything is not so.
std::optional<QHash<QString, std::optional<QByteArray>>> parseByteMap(const QByteArray &bytes, bool allowNull)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    QHash<QString, std::optional<QByteArray>> map;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (allowNull && it.value().isNull()) {
            map.insert(it.key(), std::nullopt);
            continue;
        }
        if (!it.value().isString())
            return std::nullopt;
        const auto decoded = QByteArray::fromBase64Encoding(it.value().toString().toLatin1(),
                                                             QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        map.insert(it.key(), *decoded);
    }
    return map;
}

QHash<QString, QByteArray> byteMapFrom(const QByteArray &bytes)
{
    QHash<QString, QByteArray> map;
    const auto parsed = parseByteMap(bytes, false);
    if (!parsed)
        return map;
    for (auto it = parsed->cbegin(); it != parsed->cend(); ++it)
        map.insert(it.key(), **it);
    return map;
}

// Written out by hand: a QJsonObject inserts each key in O(n), which a cache of 10,000 records
// cannot afford. `names` limits it to those (absent ones as null).
QByteArray byteMapJson(const QHash<QString, QByteArray> &map, const QSet<QString> *names = nullptr)
{
    QByteArray json;
    const auto entry = [&json](const QString &name, const QByteArray *bytes) {
        if (json.size() > 1)
            json += ',';
        appendJsonString(json, name);
        if (!bytes) {
            json += ":null";
            return;
        }
        json += ":\"";
        json += bytes->toBase64();
        json += '"';
    };
    qsizetype size = 2;
    if (!names)
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            size += it.key().size() * 6 + (it.value().size() + 2) / 3 * 4 + 6;
    json.reserve(names ? names->size() * 160 : size);
    json += '{';
    if (names) {
        for (const QString &name : *names) {
            const auto it = map.constFind(name);
            entry(name, it == map.cend() ? nullptr : &*it);
        }
    } else {
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entry(it.key(), &*it);
    }
    json += '}';
    return json;
}

// OpenSSL's: Qt's own SHA-256 took more than the writes of a cache of 10,000 records.
QByteArray hashOf(const QByteArray &bytes)
{
    return Fingerprint::sha256(bytes).toHex();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

// Record name → bytes, as a JSON object of base64 texts. Anything unreadable is an empty map.
QHash<QString, QByteArray> readByteMap(const QString &path)
{
    const std::optional<QByteArray> bytes = readFile(path);
    return bytes ? byteMapFrom(*bytes) : QHash<QString, QByteArray>();
}

void writeByteMap(const QString &path, const QHash<QString, QByteArray> &map)
{
    const Result<void> written = AtomicFile::write(path, byteMapJson(map));
    if (!written)
        qCWarning(lcSync).noquote() << "could not write" << path << ":" << written.errorMessage();
}

std::optional<QByteArray> readFile(const QString &path)
{
    Result<QByteArray> bytes = AtomicFile::readRegularFile(path, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

std::optional<ck::SyncEngineState::Serialization> readState(const QString &path)
{
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return ck::SyncEngineState::Serialization::fromJson(*bytes);
}

// --- JournaledFile ---------------------------------------------------------------------------

QByteArray JournaledFile::header() const
{
    return QByteArrayLiteral("{\"journalOf\":\"") + m_fileHash + QByteArrayLiteral("\"}");
}

JournaledFile::Contents JournaledFile::read()
{
    Contents out;
    out.file = readFile(m_path);
    m_fileHash = out.file ? hashOf(*out.file) : QByteArray();
    m_fileSize = out.file ? out.file->size() : 0;
    // Whatever is there now was not appended by this object: the next step writes whole.
    m_journalSize = 0;
    out.hadJournal = QFileInfo::exists(journalPath()) || QFileInfo(journalPath()).isSymLink();
    const std::optional<QByteArray> journal = readFile(journalPath());
    if (!journal)
        return out;
    // The last piece is what follows the last line break: a step cut short, or nothing.
    const QList<QByteArray> lines = journal->split('\n');
    if (lines.size() >= 2 && lines.constFirst() == header())
        out.steps = lines.mid(1, lines.size() - 2);
    return out;
}

bool JournaledFile::write(const QByteArray &bytes)
{
    const Result<void> written = AtomicFile::write(m_path, bytes);
    if (!written) {
        qCWarning(lcSync).noquote() << "could not write" << m_path << ":" << written.errorMessage();
        return false;
    }
    m_fileHash = hashOf(bytes);
    m_fileSize = bytes.size();
    // Left behind, it names the file before and is never applied; the next step writes whole.
    QFile::remove(journalPath());
    m_journalSize = 0;
    return true;
}

bool JournaledFile::append(const QByteArray &step)
{
    if (m_journalSize < 0 || step.contains('\n'))
        return false;
    const QByteArray path = QFile::encodeName(journalPath());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != m_journalSize) {
        ::close(fd);
        m_journalSize = -1;
        return false;
    }
    QByteArray line;
    line.reserve(step.size() + 100);
    if (m_journalSize == 0)
        line += header() + '\n';
    line += step;
    line += '\n';
    const bool done = writeAll(fd, line) && ::fsync(fd) == 0;
    // A step written in part is taken back, so the next one does not follow half a line.
    if (!done && ::ftruncate(fd, m_journalSize) != 0)
        m_journalSize = -1;
    ::close(fd);
    if (!done) {
        qCWarning(lcSync).noquote() << "could not append to" << journalPath();
        return false;
    }
    m_journalSize += line.size();
    return true;
}

bool JournaledFile::outgrown() const
{
    return m_journalSize > std::max(m_fileSize, kJournalFloor);
}

void JournaledFile::remove()
{
    QFile::remove(m_path);
    QFile::remove(journalPath());
    m_fileHash.clear();
    m_fileSize = 0;
    m_journalSize = 0;
}

// --- JournaledByteMap ------------------------------------------------------------------------

void JournaledByteMap::load()
{
    const JournaledFile::Contents contents = m_file.read();
    m_map = contents.file ? byteMapFrom(*contents.file) : QHash<QString, QByteArray>();
    for (const QByteArray &step : contents.steps) {
        const auto changes = parseByteMap(step, true);
        if (!changes)
            break;
        for (auto it = changes->cbegin(); it != changes->cend(); ++it) {
            if (*it)
                m_map.insert(it.key(), **it);
            else
                m_map.remove(it.key());
        }
    }
    m_changed.clear();
    m_whole = false;
    if (contents.hadJournal)
        writeWhole();
}

void JournaledByteMap::insert(const QString &name, const QByteArray &bytes)
{
    const auto it = m_map.find(name);
    if (it != m_map.end() && *it == bytes)
        return;
    m_map.insert(name, bytes);
    if (!m_whole)
        m_changed.insert(name);
}

void JournaledByteMap::remove(const QString &name)
{
    if (m_map.remove(name) && !m_whole)
        m_changed.insert(name);
}

void JournaledByteMap::clear()
{
    m_map.clear();
    m_changed.clear();
    m_whole = true;
}

void JournaledByteMap::save()
{
    if (!m_whole && m_changed.isEmpty())
        return;
    if (!m_whole && m_file.append(byteMapJson(m_map, &m_changed)) && !m_file.outgrown()) {
        m_changed.clear();
        return;
    }
    writeWhole();
}

void JournaledByteMap::fold()
{
    if (m_whole || !m_changed.isEmpty() || m_file.hasJournal())
        writeWhole();
}

void JournaledByteMap::writeWhole()
{
    m_changed.clear();
    // Tried again whole at the next save when this one failed.
    m_whole = !m_file.write(byteMapJson(m_map));
}

// --- JournaledState --------------------------------------------------------------------------

std::optional<ck::SyncEngineState::Serialization> JournaledState::load()
{
    using Serialization = ck::SyncEngineState::Serialization;
    const JournaledFile::Contents contents = m_file.read();
    std::optional<Serialization> state;
    if (contents.file)
        state = Serialization::fromJson(*contents.file);
    else if (!contents.steps.isEmpty())
        // Steps of a state never written whole: they start from nothing.
        state = Serialization();
    if (state && !contents.steps.isEmpty())
        state = state->replayed(contents.steps);
    m_last = state;
    // A file that does not read is replaced whole by the first update, never stepped on.
    m_inStep = !contents.file || state.has_value();
    if (contents.hadJournal && state)
        write(*state);
    return state;
}

void JournaledState::update(const ck::SyncEngineEvent::StateUpdate &update)
{
    if (m_inStep && update.recordSteps && m_file.append(update.stateSerialization.journalStep(*update.recordSteps))) {
        m_last = update.stateSerialization;
        if (m_file.outgrown())
            write(update.stateSerialization);
        return;
    }
    write(update.stateSerialization);
}

void JournaledState::write(const ck::SyncEngineState::Serialization &state)
{
    m_last = state;
    m_inStep = m_file.write(state.toJson());
}

void JournaledState::fold()
{
    if (m_file.hasJournal() && m_last)
        write(*m_last);
}

void JournaledState::remove()
{
    m_file.remove();
    m_last.reset();
    m_inStep = false;
}

} // namespace CloudSyncCache
