/*
 * Reads and writes the rotation period and expiry date of the shared draft, and keeps the state of
 * the expiry switch itself. The setters go through EditorDraft::change(), whose callback returns
 * false when nothing differs, so nobody is told of a write that changed nothing. The draft's
 * changed() is passed on as draftChanged() for the bound properties.
 */
#include "Screens/Vault/EditorDatesModel.h"

#include "Screens/Vault/EditorDraft.h"
#include "Support/Clock.h"
#include "Support/Localization.h"

#include <QVariantMap>

#include <algorithm>
#include <limits>

EditorDatesModel::EditorDatesModel(EditorDraft &draft, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_draft(draft)
    , m_clock(clock)
{
    connect(&draft, &EditorDraft::changed, this, &EditorDatesModel::draftChanged);
    connect(&draft, &EditorDraft::textsChanged, this, &EditorDatesModel::textsChanged);
}

void EditorDatesModel::reset(bool hasExpiry)
{
    // Sets the switch without running expiryToggled(), so a new form does not write its draft; the
    // signal goes out even if the value is the same.
    m_hasExpiry = hasExpiry;
    Q_EMIT hasExpiryChanged();
}

const QList<int> &EditorDatesModel::rotationChoices()
{
    static const QList<int> choices{0, 30, 90, 180};
    return choices;
}

int EditorDatesModel::rotateEveryDaysValue() const
{
    // A period from elsewhere too long for the control still marks no segment.
    return int(std::clamp<qint64>(m_draft.secret().rotateEveryDays.value_or(0), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

void EditorDatesModel::setRotateEveryDays(int days)
{
    // 0 becomes nullopt before the comparison, so choosing 0 on a draft without a period counts as
    // no change.
    const std::optional<qint64> period = days == 0 ? std::nullopt : std::optional<qint64>(days);
    m_draft.change([&](Secret &draft) {
        if (period == draft.rotateEveryDays)
            return false;
        draft.rotateEveryDays = period;
        return true;
    });
}

QVariantList EditorDatesModel::rotationChoiceList() const
{
    QVariantList choices;
    for (const int days : rotationChoices())
        choices.append(days);
    return choices;
}

QVariantList EditorDatesModel::rotationOptions() const
{
    QVariantList options;
    for (const int days : rotationChoices())
        options.append(QVariantMap{{QStringLiteral("value"), days}, {QStringLiteral("title"), rotationTitle(days)}});
    return options;
}

QString EditorDatesModel::rotationTitle(int days) const
{
    return days == 0 ? Tr::tr("Không") : Tr::count("%n ngày", nullptr, qint64(days));
}

void EditorDatesModel::setHasExpiry(bool on)
{
    if (on == m_hasExpiry)
        return;
    m_hasExpiry = on;
    Q_EMIT hasExpiryChanged();
    expiryToggled(on);
}

void EditorDatesModel::expiryToggled(bool on)
{
    m_draft.change([&](Secret &draft) {
        // Switching on keeps a date the draft already has; only a draft without one gets the
        // proposal.
        if (on == draft.expiresAt.has_value())
            return false;
        if (!on) {
            draft.expiresAt.reset();
            return true;
        }
        // Calendar days on the zone's wall clock: the time of day stays across a change of
        // daylight-saving time, which 90 × 24 hours would not keep.
        const QDateTime later = m_clock.now().toTimeZone(m_zone).addDays(defaultExpiryDays);
        if (!later.isValid())
            return false;
        draft.expiresAt = later;
        return true;
    });
}

// Without a stored date each read asks the clock again and stores nothing.
QDateTime EditorDatesModel::expiryDateValue() const { return m_draft.secret().expiresAt.value_or(m_clock.now()); }

void EditorDatesModel::setExpiryDate(const QDateTime &date)
{
    // QDateTime compares moments, so the same moment given in another zone counts as unchanged and
    // the stored one stays.
    m_draft.change([&](Secret &draft) {
        if (!date.isValid() || (draft.expiresAt && *draft.expiresAt == date))
            return false;
        draft.expiresAt = date;
        return true;
    });
}
