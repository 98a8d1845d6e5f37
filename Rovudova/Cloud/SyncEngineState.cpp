/*
 * Keeps what a sync engine has to remember between calls: the account, the change tokens, and the
 * record and zone changes still to be sent. The live state stamps each queued change with a
 * version, so that settling a sent change leaves alone one that was queued again meanwhile. It
 * also logs record changes as steps. A Serialization is a snapshot that is written as JSON either
 * whole or as a journal step, which carries the steps in place of the record list. Replaying
 * journal steps over a stored snapshot, in the order they were written, rebuilds the later state.
 */
#include "Cloud/SyncEngineState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ck {

// The type is hashed with the ID because a save and a delete of one record are different keys.
size_t qHash(const PendingRecordZoneChange &change, size_t seed)
{
    return qHashMulti(seed, int(change.type), change.recordID);
}

namespace {

// Written into whole states and journal steps alike; readParts refuses any other number, so
// raising it makes everything already stored unreadable.
constexpr int kFormat = 1;

// Every key must be there with a text value.
std::optional<QString> textAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// An empty zone or owner name is refused like a missing one, and the callers then reject the whole
// input.
std::optional<ZoneID> zoneFrom(const QJsonObject &object)
{
    const std::optional<QString> name = textAt(object, QStringLiteral("zone"));
    const std::optional<QString> owner = textAt(object, QStringLiteral("owner"));
    if (!name || !owner || name->isEmpty() || owner->isEmpty())
        return std::nullopt;
    return ZoneID{*name, *owner};
}

const QString kSave = QStringLiteral("save");
const QString kDelete = QStringLiteral("delete");
const QString kSaveZone = QStringLiteral("saveZone");

// Takes one hex digit, 0 to 15: 11 gives 'a' + 11 - 10, which is 'b'. Callers shift or mask down
// to four bits first.
char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// A JSON string of a text exactly as QJsonDocument writes it: the short escapes, other control
// characters as \u00xx, UTF-8 for the rest, and a lone surrogate as \uxxxx.
void appendJsonText(QByteArray &out, QStringView text)
{
    out += '"';
    const char16_t *src = text.utf16();
    const char16_t *const end = src + text.size();
    while (src != end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            // Printable ASCII goes out as it is, and so does 0x7f; only the quote, the backslash
            // and codes below 0x20 need an escape.
            if (u >= 0x20 && u != '"' && u != '\\') {
                out += char(u);
                continue;
            }
            out += '\\';
            switch (u) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 0x8: out += 'b'; break;
            case 0xc: out += 'f'; break;
            case 0xa: out += 'n'; break;
            case 0xd: out += 'r'; break;
            case 0x9: out += 't'; break;
            default:
                out += "u00";
                out += hexDigit(u >> 4);
                out += hexDigit(u & 0xf);
            }
        } else if (u < 0x800) {
            // Two bytes, with the top five bits in the first and the low six in the second: U+00E9
            // becomes c3 a9.
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            // Takes the low half from the input as well, or the next round would meet it alone and
            // escape it. The check against the end above keeps this read inside the text.
            const char32_t ucs = QChar::surrogateToUcs4(u, *src++);
            out += char(0xf0 | (ucs >> 18));
            out += char(0x80 | ((ucs >> 12) & 0x3f));
            out += char(0x80 | ((ucs >> 6) & 0x3f));
            out += char(0x80 | (ucs & 0x3f));
        } else {
            out += "\\u";
            out += hexDigit((u >> 12) & 0xf);
            out += hexDigit((u >> 8) & 0xf);
            out += hexDigit((u >> 4) & 0xf);
            out += hexDigit(u & 0xf);
        }
    }
    out += '"';
}


const QString kAdded = QStringLiteral("add");
const QString kRemoved = QStringLiteral("remove");

// Split from the tail because a journal entry has a "step" key, which sorts between "record" and
// "type". The caller writes the opening brace.
void appendRecordChangeFields(QByteArray &json, const PendingRecordZoneChange &change)
{
    json += "\"owner\":";
    appendJsonText(json, change.recordID.zoneID.ownerName);
    json += ",\"record\":";
    appendJsonText(json, change.recordID.recordName);
}

// Closes the object that the caller opened, so nothing can be added to the entry after this.
void appendRecordChangeTail(QByteArray &json, const PendingRecordZoneChange &change)
{
    json += ",\"type\":";
    appendJsonText(json, change.type == PendingRecordZoneChange::SaveRecord ? kSave : kDelete);
    json += ",\"zone\":";
    appendJsonText(json, change.recordID.zoneID.zoneName);
    json += '}';
}

// None when a part is missing or empty, or the type is neither of the two known words.
std::optional<PendingRecordZoneChange> recordChangeFrom(const QJsonObject &entry)
{
    const std::optional<ZoneID> zone = zoneFrom(entry);
    const std::optional<QString> type = textAt(entry, QStringLiteral("type"));
    const std::optional<QString> name = textAt(entry, QStringLiteral("record"));
    if (!zone || !type || !name || name->isEmpty() || (*type != kSave && *type != kDelete))
        return std::nullopt;
    return PendingRecordZoneChange{
        *type == kSave ? PendingRecordZoneChange::SaveRecord : PendingRecordZoneChange::DeleteRecord,
        RecordID{*name, *zone}};
}

} // namespace

// Written out by hand, byte for byte as QJsonDocument's compact form of the same object (keys
// in its sorted order): the engine hands over a state after every batch, and building 10,000
// pending changes as JSON objects each time cost more than sending them.
QByteArray SyncEngineState::Serialization::json(const RecordSteps *steps) const
{
    QByteArray json;
    // A size estimate to avoid regrowing, not a limit: 2 zone tokens, 10 records and 1 zone save
    // reserve 160 + 240 + 1100 + 100 = 1600 bytes. Longer names just make the array grow.
    json.reserve(160 + m_zoneTokens.size() * 120 + (steps ? steps->size() * 125 : m_records.size() * 110)
                 + m_zones.size() * 100);
    const auto zoneFields = [&json](const ZoneID &zone) {
        json += "\"owner\":";
        appendJsonText(json, zone.ownerName);
    };
    json += '{';
    // An account not known yet leaves the key out, which differs from an empty one: the engine
    // stores an empty name while signed out.
    if (m_account) {
        json += "\"account\":";
        appendJsonText(json, *m_account);
        json += ',';
    }
    json += "\"databaseToken\":";
    appendJsonText(json, m_databaseToken);
    json += ",\"format\":";
    json += QByteArray::number(kFormat);
    json += ",\"pendingDatabaseChanges\":[";
    for (qsizetype i = 0; i < m_zones.size(); ++i) {
        const PendingDatabaseChange &change = m_zones.at(i);
        json += i == 0 ? "{" : ",{";
        zoneFields(change.zone.zoneID);
        json += ",\"type\":";
        appendJsonText(json, kSaveZone);
        json += ",\"zone\":";
        appendJsonText(json, change.zone.zoneID.zoneName);
        json += '}';
    }
    // Either array name sorts between "pendingDatabaseChanges" and "zones", so the key order holds
    // in both forms. The different names also keep the forms apart: fromJson needs the record
    // list, replayed needs the steps.
    if (steps) {
        json += "],\"steps\":[";
        for (qsizetype i = 0; i < steps->size(); ++i) {
            const RecordStep &step = steps->at(i);
            json += i == 0 ? "{" : ",{";
            appendRecordChangeFields(json, step.change);
            json += ",\"step\":";
            appendJsonText(json, step.added ? kAdded : kRemoved);
            appendRecordChangeTail(json, step.change);
        }
    } else {
        json += "],\"pendingRecordZoneChanges\":[";
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            json += i == 0 ? "{" : ",{";
            appendRecordChangeFields(json, m_records.at(i));
            appendRecordChangeTail(json, m_records.at(i));
        }
    }
    json += "],\"zones\":[";
    for (auto it = m_zoneTokens.cbegin(); it != m_zoneTokens.cend(); ++it) {
        json += it == m_zoneTokens.cbegin() ? "{" : ",{";
        zoneFields(it.key());
        json += ",\"token\":";
        appendJsonText(json, it.value());
        json += ",\"zone\":";
        appendJsonText(json, it.key().zoneName);
        json += '}';
    }
    json += "]}";
    return json;
}

QByteArray SyncEngineState::Serialization::toJson() const { return json(nullptr); }

// Only the record changes are written as steps; account, tokens and zone saves are there in full,
// so the latest step alone is enough for those.
QByteArray SyncEngineState::Serialization::journalStep(const RecordSteps &steps) const { return json(&steps); }

// Reads everything but the record changes, which differ between the two forms. A failure can leave
// this object half filled, so callers read into a fresh one and drop it on false.
bool SyncEngineState::Serialization::readParts(const QJsonObject &root)
{
    // A missing or non-numeric format reads as -1 and is refused too.
    if (root.value(QStringLiteral("format")).toInt(-1) != kFormat)
        return false;
    m_account.reset();
    // A missing account is valid and stays unknown; one that is there but not text spoils the
    // whole input.
    if (root.contains(QStringLiteral("account"))) {
        m_account = textAt(root, QStringLiteral("account"));
        if (!m_account)
            return false;
    }
    const std::optional<QString> databaseToken = textAt(root, QStringLiteral("databaseToken"));
    const QJsonValue zones = root.value(QStringLiteral("zones"));
    const QJsonValue zoneSaves = root.value(QStringLiteral("pendingDatabaseChanges"));
    if (!databaseToken || !zones.isArray() || !zoneSaves.isArray())
        return false;
    m_databaseToken = *databaseToken;

    m_zoneTokens.clear();
    for (const QJsonValue &value : zones.toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<ZoneID> zone = zoneFrom(entry);
        const std::optional<QString> token = textAt(entry, QStringLiteral("token"));
        // A zone listed twice is refused, since there is no telling which token holds.
        if (!zone || !token || m_zoneTokens.contains(*zone))
            return false;
        m_zoneTokens.insert(*zone, *token);
    }
    m_zones.clear();
    for (const QJsonValue &value : zoneSaves.toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<ZoneID> zone = zoneFrom(entry);
        // A missing type is an empty optional, which is unequal to the word, so it is refused as
        // well.
        if (!zone || textAt(entry, QStringLiteral("type")) != kSaveZone)
            return false;
        m_zones.append(PendingDatabaseChange{PendingDatabaseChange::SaveZone, RecordZone{*zone}});
    }
    return true;
}

// All or nothing: one bad entry gives none. Repeated record changes are kept here and merged only
// when a SyncEngineState is built from the result.
std::optional<SyncEngineState::Serialization> SyncEngineState::Serialization::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    Serialization out;
    const QJsonValue records = root.value(QStringLiteral("pendingRecordZoneChanges"));
    if (!records.isArray() || !out.readParts(root))
        return std::nullopt;
    for (const QJsonValue &value : records.toArray()) {
        const std::optional<PendingRecordZoneChange> change = recordChangeFrom(value.toObject());
        if (!change)
            return std::nullopt;
        out.m_records.append(*change);
    }
    return out;
}

// Applies steps until the first one that cannot be read and reports in `applied` how many were
// taken. From a pending save of A, the steps "add save B" and then "remove save A, add delete B"
// leave only the delete of B, with 2 applied.
SyncEngineState::Serialization SyncEngineState::Serialization::replayed(const QList<QByteArray> &steps,
                                                                        qsizetype *applied) const
{
    // A working state, so that replayed adds and removals follow the same rules as the live ones.
    SyncEngineState state(*this);
    Serialization parts = *this;
    qsizetype taken = 0;
    for (const QByteArray &step : steps) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(step, &error);
        const QJsonObject root = document.object();
        const QJsonValue records = root.value(QStringLiteral("steps"));
        Serialization next;
        if (error.error != QJsonParseError::NoError || !document.isObject() || !records.isArray()
            || !next.readParts(root))
            break;
        // Read whole before any of it is applied: a step is taken entirely or not at all.
        RecordSteps read;
        for (const QJsonValue &value : records.toArray()) {
            const QJsonObject entry = value.toObject();
            const std::optional<PendingRecordZoneChange> change = recordChangeFrom(entry);
            const std::optional<QString> kind = textAt(entry, QStringLiteral("step"));
            if (!change || (kind != kAdded && kind != kRemoved))
                break;
            // A bad entry ends the loop before this line, which leaves `read` shorter than the
            // array; the size check below catches that.
            read.append(RecordStep{kind == kAdded, *change});
        }
        if (read.size() != records.toArray().size())
            break;
        // Order matters, as an add also drops the opposite change. Removing a change that is not
        // there does nothing.
        for (const RecordStep &recordStep : std::as_const(read)) {
            if (recordStep.added)
                state.appendRecordChange(recordStep.change);
            else if (const auto place = state.m_places.constFind(recordStep.change); place != state.m_places.cend())
                state.takeOut(state.m_records.find(*place));
        }
        // The newest step replaces account, tokens and zone saves outright. Its record list is
        // empty and is filled from the working state at the end.
        parts = std::move(next);
        ++taken;
    }
    if (applied)
        *applied = taken;
    parts.m_records = state.pendingRecordZoneChanges();
    return parts;
}

SyncEngineState::SyncEngineState(const Serialization &serialization)
    : m_account(serialization.m_account), m_databaseToken(serialization.m_databaseToken),
      m_zoneTokens(serialization.m_zoneTokens)
{
    // Going through the normal add merges repeats: a save of A followed by a delete of A leaves
    // just the delete.
    for (const PendingRecordZoneChange &change : serialization.m_records)
        appendRecordChange(change);
    for (const PendingDatabaseChange &change : serialization.m_zones)
        if (std::none_of(m_zones.cbegin(), m_zones.cend(), [&](const ZoneEntry &e) { return e.change == change; }))
            m_zones.append(ZoneEntry{change, m_nextVersion++});
    // The steps start from the state as it was handed in.
    m_steps.clear();
}

// In queue order, because the map is sorted by place and places only count up.
QList<PendingRecordZoneChange> SyncEngineState::pendingRecordZoneChanges() const
{
    QList<PendingRecordZoneChange> out;
    out.reserve(m_records.size());
    for (const Entry &entry : m_records)
        out.append(entry.change);
    return out;
}

// Keeps at most one change for each record, and keeps m_records (by place) and m_places (change to
// place) in step; whoever alters one must alter the other. Does not call the observer, so that
// loading and replaying stay silent.
void SyncEngineState::appendRecordChange(const PendingRecordZoneChange &change)
{
    if (const auto place = m_places.constFind(change); place != m_places.cend()) {
        // Queued again: it keeps its place but gets a new version, so a send under way will not
        // settle it. The list itself is unchanged, so no step is logged.
        m_records[*place].version = m_nextVersion++;
        return;
    }
    const PendingRecordZoneChange opposite{change.type == PendingRecordZoneChange::SaveRecord
                                               ? PendingRecordZoneChange::DeleteRecord
                                               : PendingRecordZoneChange::SaveRecord,
                                           change.recordID};
    if (const auto place = m_places.constFind(opposite); place != m_places.cend()) {
        // The entry goes first, while the iterator that holds its place is still valid.
        m_records.remove(*place);
        m_places.erase(place);
    }
    // The new change goes to the end of the line and does not inherit the place of the opposite
    // one.
    const quint64 place = m_nextPlace++;
    m_records.insert(place, Entry{change, m_nextVersion++});
    m_places.insert(change, place);
    // The opposite change's removal is part of the add, replayed the same way.
    m_steps.append(RecordStep{true, change});
}

// The iterator must point at an entry; callers get it from a place found in m_places. It is no
// longer valid afterwards.
void SyncEngineState::takeOut(QMap<quint64, Entry>::iterator entry)
{
    // Copied, because the entry it lives in is erased before the step is logged.
    const PendingRecordZoneChange change = entry->change;
    m_places.remove(change);
    m_records.erase(entry);
    m_steps.append(RecordStep{false, change});
}

// Hands the steps over once and starts a new log. The first call after a reset gives none, even if
// changes were added since, because steps cannot express the clearing; from then on the log is
// complete again.
std::optional<SyncEngineState::RecordSteps> SyncEngineState::takeRecordSteps()
{
    RecordSteps steps = std::exchange(m_steps, {});
    if (!std::exchange(m_stepsComplete, true))
        return std::nullopt;
    return steps;
}

void SyncEngineState::add(const QList<PendingRecordZoneChange> &changes)
{
    if (changes.isEmpty())
        return;
    for (const PendingRecordZoneChange &change : changes)
        appendRecordChange(change);
    // Told once for the whole list, after all of it is in. The engine takes its observer away when
    // it is destroyed, hence the check.
    if (m_added)
        m_added();
}

QList<PendingDatabaseChange> SyncEngineState::pendingDatabaseChanges() const
{
    QList<PendingDatabaseChange> out;
    for (const ZoneEntry &entry : m_zones)
        out.append(entry.change);
    return out;
}

// Works like the record overload, but logs no step, since zone saves are written in full each
// time.
void SyncEngineState::add(const QList<PendingDatabaseChange> &changes)
{
    if (changes.isEmpty())
        return;
    for (const PendingDatabaseChange &change : changes) {
        const auto known =
            std::find_if(m_zones.begin(), m_zones.end(), [&](const ZoneEntry &e) { return e.change == change; });
        if (known != m_zones.end())
            known->version = m_nextVersion++;
        else
            m_zones.append(ZoneEntry{change, m_nextVersion++});
    }
    if (m_added)
        m_added();
}

// Versions and places are left out: they mean something only within one state object, and the
// constructor gives out new ones in list order.
SyncEngineState::Serialization SyncEngineState::serialization() const
{
    Serialization out;
    out.m_account = m_account;
    out.m_databaseToken = m_databaseToken;
    out.m_zoneTokens = m_zoneTokens;
    out.m_records = pendingRecordZoneChanges();
    out.m_zones = pendingDatabaseChanges();
    return out;
}

// The engine notes this when a batch is made and hands it back to removeRecordChange once the
// store has answered.
std::optional<SyncEngineState::Version> SyncEngineState::versionOf(const PendingRecordZoneChange &change) const
{
    const auto place = m_places.constFind(change);
    if (place == m_places.cend())
        return std::nullopt;
    return m_records.value(*place).version;
}

// Removes the change only if it is still the one that was sent. A save that went out as version 7
// and was queued again during the send has a later version, so it stays for the next send.
void SyncEngineState::removeRecordChange(const PendingRecordZoneChange &change, Version sent)
{
    const auto place = m_places.constFind(change);
    if (place == m_places.cend())
        return;
    const auto entry = m_records.find(*place);
    if (entry->version == sent)
        takeOut(entry);
}

// The same version rule for zone saves: one queued again during the send stays.
void SyncEngineState::removeZoneChange(const PendingDatabaseChange &change, Version sent)
{
    m_zones.removeIf([&](const ZoneEntry &e) { return e.change == change && e.version == sent; });
}

// The account is left as it is; the engine sets it after the delegate has handled the change. The
// version counter is not rewound either, so a version noted earlier cannot match a change queued
// later.
void SyncEngineState::reset()
{
    m_databaseToken.clear();
    m_zoneTokens.clear();
    m_records.clear();
    m_places.clear();
    m_zones.clear();
    m_steps.clear();
    // Makes the next takeRecordSteps give none, so that the delegate has to store the whole state.
    m_stepsComplete = false;
}

} // namespace ck
