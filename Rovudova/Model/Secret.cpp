/*
 * Derives facts such as the fingerprint, health and environment names from a stored secret, and
 * converts the secret to and from JSON. The fingerprint decides which exposures are active, and an
 * active exposure outranks expiry and rotation in health(). The derived values read the record
 * without changing it. A new stored field has to be added to toJson, fromJson and the equality
 * operator, with the hash kept in step.
 */
#include "Model/Secret.h"

#include "Model/Fingerprint.h"
#include "Model/SecretHealth.h"
#include "Model/ValueHash.h"
#include "Support/Clock.h"

#include <algorithm>

namespace {

// Works for any list whose elements have toJson(); here those are exposures, extra fields and
// previous values.
QJsonArray toArray(const auto &values)
{
    QJsonArray out;
    for (const auto &v : values)
        out.append(v.toJson());
    return out;
}

} // namespace

QString Secret::fingerprint() const
{
    QString input = value;
    if (fields) {
        for (const SecretField &f : *fields) {
            // U+0001 marks where each extra value begins, so value "ab" with a field "c" gives
            // other input than value "a" with a field "bc". The order of the fields counts; their
            // labels and environment names don't.
            if (f.isSecret && !f.value.isEmpty())
                input += QChar(0x0001) + f.value;
        }
    }
    return shortFingerprint(input);
}

QList<Exposure> Secret::activeExposures() const
{
    QList<Exposure> out;
    // Without exposures there is nothing to compare, so the digest is not computed.
    if (exposures.isEmpty())
        return out;
    const QString current = fingerprint();
    for (const Exposure &e : exposures) {
        if (!e.dismissed && Text::canonicallyEqual(e.fingerprint, current))
            out.append(e);
    }
    return out;
}

namespace {

// Whether activeExposures() would find any, without making the list: the fingerprint (a
// digest of the value) only when an exposure could be of it.
bool hasActiveExposure(const Secret &secret)
{
    const QList<Exposure> &exposures = secret.exposures;
    // all_of is true for an empty list, so a secret without exposures also returns here before any
    // hashing.
    if (std::all_of(exposures.cbegin(), exposures.cend(), [](const Exposure &e) { return e.dismissed; }))
        return false;
    const QString current = secret.fingerprint();
    return std::any_of(exposures.cbegin(), exposures.cend(), [&current](const Exposure &e) {
        return !e.dismissed && Text::canonicallyEqual(e.fingerprint, current);
    });
}

// Whether the rotation period that began at `rotated` ended before `now`. Calendar days keep
// the time of day in the zone, so a period is some hours longer or shorter than its days of
// 24 hours only across the zone's changes of offset; far from that end the answer needs no
// calendar (health is read for every key at every change of the vault, and the calendar is
// most of its cost).
bool rotationDue(const QDateTime &rotated, qint64 days, const QDateTime &now, const QTimeZone &zone)
{
    // More than any change of a zone's offset over the years (a day skipped or repeated, and
    // daylight saving on top).
    constexpr qint64 margin = 3 * 24 * 3600;
    constexpr qint64 plainDays = 100 * 366;
    // The shortcut covers periods of up to about a hundred years, which keeps the seconds computed
    // from days far from overflow. Zero, negative or longer periods and invalid dates go to the
    // calendar below.
    if (days > 0 && days <= plainDays && rotated.isValid() && now.isValid()) {
        // Seconds past the end, counted in days of 24 hours. A 90-day period begun 100 days ago
        // gives 10 days, beyond the 3-day margin, so it is due; begun 91 days ago it gives 1 day,
        // and the calendar decides.
        const qint64 apart = rotated.secsTo(now) - days * 24 * 3600;
        if (apart > margin)
            return true;
        if (apart < -margin)
            return false;
    }
    // A date past the calendar's range cannot be formed and counts as not due.
    const QDateTime due = rotated.toTimeZone(zone).addDays(days);
    // The comparison is strict: a period that ends exactly at now is not due yet.
    return due.isValid() && due < now;
}

} // namespace

int Secret::health(const QDateTime &now, const QTimeZone &zone) const
{
    // The first condition that holds wins, so the order of the checks is the priority: an exposed
    // secret that has also expired reports exposed, and one that is both due for rotation and
    // close to expiry reports rotationDue.
    if (hasActiveExposure(*this))
        return Health::exposed;
    if (expiresAt && *expiresAt < now)
        return Health::expired;
    if (rotateEveryDays && rotationDue(rotatedAt, *rotateEveryDays, now, zone))
        return Health::rotationDue;
    // An expiry before now has already returned above, so the time left here is zero or more. The
    // limit is in seconds and msecsTo gives milliseconds, hence the factor of 1000.
    if (expiresAt && now.msecsTo(*expiresAt) < Health::expiringSoonSeconds * 1000)
        return Health::expiringSoon;
    return Health::safe;
}

int Secret::health(const Clock &clock, const QTimeZone &zone) const { return health(clock.now(), zone); }

int Secret::health() const { return health(Clock::system()); }

QString Secret::derivedEnvName(const QString &name)
{
    QString out;
    // Upper-casing comes first because the letter test below accepts only A to Z.
    const QStringList characters = Text::characters(Text::upper(name));
    out.reserve(characters.size());
    // "my--api key" gives "MY_API_KEY": the second hyphen adds nothing because out already ends in
    // an underscore.
    for (const QString &c : characters) {
        // A character can span several code units, and only a single unit can be an ASCII letter.
        // An accented letter fails this test and becomes an underscore.
        const bool asciiLetter = c.size() == 1 && c.at(0) >= QLatin1Char('A') && c.at(0) <= QLatin1Char('Z');
        if (asciiLetter || Text::isNumber(c))
            out += c;
        else if (!out.endsWith(QLatin1Char('_')))
            out += QLatin1Char('_'); // "_" itself and every replaced character; a run stays one
    }
    // Environment names cannot start with a digit.
    if (Text::isNumber(out))
        out.prepend(QLatin1Char('_'));
    return out;
}

QString Secret::effectiveEnvName() const { return envName.isEmpty() ? derivedEnvName(name) : envName; }

QList<EnvPair> Secret::envVars() const
{
    QList<EnvPair> out{{effectiveEnvName(), value}};
    if (fields) {
        for (const SecretField &f : *fields) {
            // isSecret is not tested here, so public fields are injected too, unlike in
            // secretValues, which takes only the secret ones.
            if (!f.envName.isEmpty() && !f.value.isEmpty())
                out.append({f.envName, f.value});
        }
    }
    return out;
}

QStringList Secret::secretValues() const
{
    QStringList out{value};
    if (fields) {
        for (const SecretField &f : *fields) {
            if (f.isSecret && !f.value.isEmpty())
                out.append(f.value);
        }
    }
    return out;
}

bool Secret::matchesHost(const QString &host) const
{
    // The website text is passed on whole, not parsed, so a stored origin is compared with its
    // scheme still in it; matchesSite is the one that parses.
    return website && LoginSite::hostsMatch(*website, host);
}

bool Secret::matchesSite(const LoginSite &page) const
{
    if (!website)
        return false;
    // A website text that gives no site matches no page.
    const std::optional<LoginSite> site = LoginSite::fromWebsite(*website);
    return site && site->matches(page);
}

QJsonObject Secret::toJson() const
{
    // These keys are written whatever their values, empty texts included; an absent optional below
    // leaves its key out instead of writing null.
    QJsonObject o{
        {QLatin1String("id"), VaultJson::fromUuid(id)},
        {QLatin1String("name"), name},
        {QLatin1String("envName"), envName},
        {QLatin1String("kind"), SecretKinds::rawValue(kind)},
        {QLatin1String("service"), service},
        {QLatin1String("value"), value},
        {QLatin1String("note"), note},
        {QLatin1String("isFavorite"), isFavorite},
        {QLatin1String("createdAt"), VaultJson::fromDate(createdAt)},
        {QLatin1String("updatedAt"), VaultJson::fromDate(updatedAt)},
        {QLatin1String("rotatedAt"), VaultJson::fromDate(rotatedAt)},
        {QLatin1String("exposures"), toArray(exposures)},
    };
    if (rotateEveryDays)
        o.insert(QLatin1String("rotateEveryDays"), *rotateEveryDays);
    if (expiresAt)
        o.insert(QLatin1String("expiresAt"), VaultJson::fromDate(*expiresAt));
    if (lastCopiedAt)
        o.insert(QLatin1String("lastCopiedAt"), VaultJson::fromDate(*lastCopiedAt));
    if (lastAgentUseAt)
        o.insert(QLatin1String("lastAgentUseAt"), VaultJson::fromDate(*lastAgentUseAt));
    if (website)
        o.insert(QLatin1String("website"), *website);
    if (account)
        o.insert(QLatin1String("account"), *account);
    // A list that is present but empty is still written, as an empty array, which keeps it
    // distinct from an absent one; equality tells the two apart as well.
    if (fields)
        o.insert(QLatin1String("fields"), toArray(*fields));
    if (team)
        o.insert(QLatin1String("team"), *team);
    // An empty list writes no key, and fromJson turns the absent key back into an empty list.
    if (!previousValues.isEmpty())
        o.insert(QLatin1String("previousValues"), toArray(previousValues));
    return o;
}

Result<Secret> Secret::fromJson(const QJsonValue &json, const VaultJson::Path &path)
{
    VaultJson::ObjectReader in(json, path);
    Secret s;
    s.id = in.uuid(QLatin1String("id"));
    s.name = in.text(QLatin1String("name"));
    s.envName = in.text(QLatin1String("envName"));
    const QString kind = in.text(QLatin1String("kind"));
    // The kind is looked up only while the reads so far have succeeded, so a failed earlier read
    // isn't followed by a second complaint about an unknown kind.
    if (in.ok()) {
        // No fallback to "other": an unknown kind is a document we don't understand.
        if (const std::optional<SecretKind> k = SecretKinds::fromRawValue(kind))
            s.kind = *k;
        else
            in.fail(QLatin1String("kind"), QStringLiteral("unknown kind"));
    }
    s.service = in.text(QLatin1String("service"));
    s.value = in.text(QLatin1String("value"));
    s.note = in.text(QLatin1String("note"));
    s.isFavorite = in.boolean(QLatin1String("isFavorite"));
    s.createdAt = in.date(QLatin1String("createdAt"));
    s.updatedAt = in.date(QLatin1String("updatedAt"));
    s.rotatedAt = in.date(QLatin1String("rotatedAt"));
    s.rotateEveryDays = in.optionalInteger(QLatin1String("rotateEveryDays"));
    s.expiresAt = in.optionalDate(QLatin1String("expiresAt"));
    s.lastCopiedAt = in.optionalDate(QLatin1String("lastCopiedAt"));
    s.lastAgentUseAt = in.optionalDate(QLatin1String("lastAgentUseAt"));
    s.exposures = in.list<Exposure>(QLatin1String("exposures"), &Exposure::fromJson);
    s.website = in.optionalText(QLatin1String("website"));
    s.account = in.optionalText(QLatin1String("account"));
    s.fields = in.optionalList<SecretField>(QLatin1String("fields"), &SecretField::fromJson);
    s.team = in.optionalText(QLatin1String("team"));
    s.previousValues = in.optionalList<PreviousValue>(QLatin1String("previousValues"), &PreviousValue::fromJson).value_or(QList<PreviousValue>());
    // Reading goes on after a failure, so s may hold incomplete data until this check has passed.
    if (!in.ok())
        return in.error();
    return s;
}

bool operator==(const Secret &a, const Secret &b)
{
    using ValueHash::equalText;
    // Ids, flags and dates come before the texts, so secrets that differ there skip the costlier
    // canonical comparisons. The lists compare element by element, in order, through their own
    // types' equality.
    return a.id == b.id && a.kind == b.kind && a.isFavorite == b.isFavorite && a.createdAt == b.createdAt
        && a.updatedAt == b.updatedAt && a.rotatedAt == b.rotatedAt && a.rotateEveryDays == b.rotateEveryDays
        && a.expiresAt == b.expiresAt && a.lastCopiedAt == b.lastCopiedAt && a.lastAgentUseAt == b.lastAgentUseAt
        && Text::canonicallyEqual(a.value, b.value) && Text::canonicallyEqual(a.name, b.name)
        && Text::canonicallyEqual(a.envName, b.envName) && Text::canonicallyEqual(a.service, b.service)
        && Text::canonicallyEqual(a.note, b.note) && equalText(a.website, b.website)
        && equalText(a.account, b.account) && equalText(a.team, b.team) && a.exposures == b.exposures
        && a.fields == b.fields && a.previousValues == b.previousValues;
}

size_t qHash(const Secret &s, size_t seed)
{
    // Equal secrets must hash alike, so the hash may take in only fields that equality also
    // compares; the two sets are the same.
    return ValueHash::fields(seed, s.id, s.name, s.envName, s.kind, s.service, s.value, s.note, s.isFavorite,
                             s.createdAt, s.updatedAt, s.rotatedAt, s.rotateEveryDays, s.expiresAt, s.lastCopiedAt,
                             s.lastAgentUseAt, s.exposures, s.website, s.account, s.fields, s.team, s.previousValues);
}
