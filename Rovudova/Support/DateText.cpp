#include "DateText.h"

#include "Text.h"

#include <QLocale>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>

#include <array>
#include <memory>

namespace DateText {

namespace {

icu::Locale icuLocale(const QString &name) { return icu::Locale::createCanonical(name.toUtf8().constData()); }

// An unknown zone id gives ICU's "Etc/Unknown", which counts as UTC.
icu::TimeZone *icuZone(const QTimeZone &zone)
{
    const QByteArray id = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData()));
}

UDate icuDate(const QDateTime &date) { return UDate(date.toMSecsSinceEpoch()); }

} // namespace

QString systemLocale() { return QLocale::system().name(); }

QString relative(const QDateTime &date, const QDateTime &now, const QString &locale, const QTimeZone &zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = icuLocale(locale);
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icuZone(zone), where, status));
    if (U_FAILURE(status))
        return {};
    calendar->setTime(icuDate(now), status);

    struct Step {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    static constexpr std::array<Step, 7> steps{{
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},
        {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
        {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    }};
    // Each difference moves the calendar on by what it counted, so the next unit counts the rest.
    double offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const Step &step : steps) {
        const int32_t difference = calendar->fieldDifference(icuDate(date), step.field, status);
        if (U_FAILURE(status))
            return {};
        if (difference != 0) {
            offset = difference;
            unit = step.unit;
            break;
        }
    }

    icu::RelativeDateTimeFormatter formatter(where, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    formatter.format(offset, unit, text, status);
    return U_FAILURE(status) ? QString() : Text::fromIcu(text);
}

namespace {

// Takes the format over; none gives an empty text.
QString formatted(icu::DateFormat *created, const QDateTime &date, const QTimeZone &zone)
{
    std::unique_ptr<icu::DateFormat> format(created);
    if (!format)
        return {};
    format->adoptTimeZone(icuZone(zone));
    icu::UnicodeString text;
    format->format(icuDate(date), text);
    return Text::fromIcu(text);
}

} // namespace

QString abbreviated(const QDateTime &date, const QString &locale, const QTimeZone &zone)
{
    return formatted(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale(locale)), date, zone);
}

QString abbreviatedWithTime(const QDateTime &date, const QString &locale, const QTimeZone &zone)
{
    return formatted(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                             icuLocale(locale)),
                     date, zone);
}

QString timeWithSeconds(const QDateTime &date, const QString &locale, const QTimeZone &zone)
{
    return formatted(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, icuLocale(locale)), date, zone);
}

} // namespace DateText
