/*
 * Supplies the before-or-after tests for ordering secrets and teams, and groups secrets that hold
 * the same value. The secret orders compare stored fields or computed health; the team order asks
 * an ICU collator and falls back to Qt's case-insensitive comparison when ICU fails. The order
 * functions only compare two elements and leave the sorting to the caller.
 */
#include "Model/Orderings.h"

#include "Support/Clock.h"
#include "Support/Text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <map>
#include <memory>

namespace {

const QDateTime &recency(const Secret &s) { return s.lastCopiedAt ? *s.lastCopiedAt : s.updatedAt; }

// Opening a collator is costly and sorting compares often: one per locale and thread.
const icu::Collator *caseInsensitiveCollator(const QString &localeName)
{
    // Being per thread, the map needs no lock, and a returned pointer stays valid until the thread
    // ends because entries are not removed.
    thread_local std::map<QString, std::unique_ptr<icu::Collator>> collators;
    auto it = collators.find(localeName);
    if (it == collators.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(
            icu::Collator::createInstance(icu::Locale::createCanonical(localeName.toUtf8().constData()), status));
        // A failed open is stored as null, so this thread doesn't try the locale again and
        // teamNameOrder uses its fallback.
        if (U_FAILURE(status))
            collator.reset();
        else
            collator->setStrength(icu::Collator::SECONDARY); // letter case is a tertiary difference
        it = collators.emplace(localeName, std::move(collator)).first;
    }
    return it->second.get();
}

} // namespace

bool vaultItemOrder(const Secret &a, const Secret &b)
{
    if (a.isFavorite != b.isFavorite)
        return a.isFavorite;
    return recency(a) > recency(b);
}

bool attentionOrder(const Secret &a, const Secret &b, const QDateTime &now, const QTimeZone &zone)
{
    // Both healths are taken at the same instant; passing one fixed now through a whole sort keeps
    // the order consistent.
    return a.health(now, zone) > b.health(now, zone);
}

bool attentionOrder(const Secret &a, const Secret &b, const Clock &clock, const QTimeZone &zone)
{
    return attentionOrder(a, b, clock.now(), zone);
}

bool teamNameOrder(const Team &a, const Team &b, const QString &localeName)
{
    if (const icu::Collator *collator = caseInsensitiveCollator(localeName)) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = collator->compare(Text::toIcu(a.name), Text::toIcu(b.name), status);
        if (U_SUCCESS(status))
            return result == UCOL_LESS;
    }
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

QHash<QString, QList<Secret>> groupSecretsByValue(const QList<Secret> &secrets)
{
    // Group under the canonical form, then key each group by its first holder's value.
    QHash<QString, QList<Secret>> byCanonical;
    for (const Secret &s : secrets)
        byCanonical[Text::nfc(s.value)].append(s);
    QHash<QString, QList<Secret>> out;
    out.reserve(byCanonical.size());
    // A key exists only through the append above, so each group has a first element. Different
    // canonical forms mean different raw values, so no group overwrites another.
    for (auto it = byCanonical.begin(); it != byCanonical.end(); ++it)
        out.insert(it->constFirst().value, std::move(*it));
    return out;
}
