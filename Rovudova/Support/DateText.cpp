/*
 * Turns moments into words through ICU, converting Qt's dates, zones and locale names on the way
 * in. Writer does the work for relative and day texts and builds its ICU objects at first use; the
 * free functions of the same names make a Writer for a single call. The two forms with a time of
 * day go through formatted() instead. An empty locale name is resolved to the interface's, the one
 * state shared between threads, kept behind interfaceLock. A calendar or formatter that cannot be
 * made gives an empty text.
 */
#include "Support/DateText.h"

#include "Support/Text.h"

#include <QHash>
#include <QLocale>
#include <QReadWriteLock>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>

#include <array>
#include <memory>

namespace DateText {

namespace {

icu::Locale icuLocale(const QString &name)
{
    const QString chosen = name.isEmpty() ? interfaceLocale() : name;
    return icu::Locale::createCanonical(chosen.toUtf8().constData());
}

// Set on the GUI thread at a language switch while pool threads may be writing dates.
QReadWriteLock interfaceLock;
// Hold interfaceLock for as long as the returned reference is used.
QString &interfaceName()
{
    static QString name;
    return name;
}

// An unknown zone id gives ICU's "Etc/Unknown", which counts as UTC.
icu::TimeZone *icuZone(const QTimeZone &zone)
{
    const QByteArray id = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
    // The caller owns the new zone and must pass it to something that adopts it.
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.constData()));
}

// Both sides count milliseconds from 1970 UTC, so only the type changes.
UDate icuDate(const QDateTime &date) { return UDate(date.toMSecsSinceEpoch()); }

} // namespace

QString systemLocale() { return QLocale::system().name(); }

QString interfaceLocale()
{
    {
        const QReadLocker locker(&interfaceLock);
        if (!interfaceName().isEmpty())
            return interfaceName();
    }
    return systemLocale();
}

void setInterfaceLocale(const QString &locale)
{
    const QWriteLocker locker(&interfaceLock);
    interfaceName() = locale;
}

struct Writer::Icu {
    icu::Locale locale;
    QTimeZone zone;
    // Null until first needed. relative() and abbreviated() are const yet fill these in, which is
    // why a Writer serves one thread at a time.
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    std::unique_ptr<icu::DateFormat> medium;
    // The day's text by the day in the zone: a date without its time reads the same all day.
    QHash<QDate, QString> days;
};

Writer::Writer(const QString &locale, const QTimeZone &zone)
    : m_icu(std::make_unique<Icu>())
{
    m_icu->locale = icuLocale(locale);
    m_icu->zone = zone;
}

// Defined here, where Icu is complete, because unique_ptr needs the full type to delete it.
Writer::~Writer() = default;

QString Writer::relative(const QDateTime &date, const QDateTime &now) const
{
    UErrorCode status = U_ZERO_ERROR;
    if (!m_icu->calendar) {
        m_icu->calendar.reset(icu::Calendar::createInstance(icuZone(m_icu->zone), m_icu->locale, status));
        if (U_FAILURE(status)) {
            m_icu->calendar.reset();
            return {};
        }
    }
    icu::Calendar &calendar = *m_icu->calendar;
    // Set again at each call: fieldDifference() below moves the kept calendar away from now.
    calendar.setTime(icuDate(now), status);

    struct Step {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    // Largest first, as the first unit with a whole step in it wins. From 10 March 12:00 to 9
    // March 20:00 no full day has passed, so the days give 0 and the hours -16; to 1 March 12:00
    // the weeks give -1 and the two days left are dropped.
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
    // When every difference is 0 this stays at zero seconds, which ICU words as "now".
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const Step &step : steps) {
        const int32_t difference = calendar.fieldDifference(icuDate(date), step.field, status);
        if (U_FAILURE(status))
            return {};
        if (difference != 0) {
            offset = difference;
            unit = step.unit;
            break;
        }
    }

    if (!m_icu->relative) {
        m_icu->relative = std::make_unique<icu::RelativeDateTimeFormatter>(m_icu->locale, nullptr, UDAT_STYLE_LONG,
                                                                           UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status)) {
            m_icu->relative.reset();
            return {};
        }
    }
    icu::UnicodeString text;
    m_icu->relative->format(offset, unit, text, status);
    if (U_FAILURE(status))
        return {};
    // Every caller puts it in a sentence or beside a label: a capital starts no line there. A
    // word in capitals (an abbreviation) stays as it is.
    QString words = Text::fromIcu(text);
    if (words.size() >= 2 && words.at(0).isUpper() && words.at(1).isLower())
        words[0] = words.at(0).toLower();
    return words;
}

QString Writer::abbreviated(const QDateTime &date) const
{
    // An invalid zone counts as UTC here as in icuZone(), so the cache key is the day the
    // formatter will write.
    const QDate day = date.toTimeZone(m_icu->zone.isValid() ? m_icu->zone : QTimeZone::utc()).date();
    if (const auto known = m_icu->days.constFind(day); known != m_icu->days.cend())
        return *known;
    if (!m_icu->medium) {
        m_icu->medium.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, m_icu->locale));
        if (!m_icu->medium)
            return {};
        m_icu->medium->adoptTimeZone(icuZone(m_icu->zone));
    }
    icu::UnicodeString text;
    m_icu->medium->format(icuDate(date), text);
    return *m_icu->days.insert(day, Text::fromIcu(text));
}

QString relative(const QDateTime &date, const QDateTime &now, const QString &locale, const QTimeZone &zone)
{
    return Writer(locale, zone).relative(date, now);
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
    return Writer(locale, zone).abbreviated(date);
}

QString abbreviatedWithTime(const QDateTime &date, const QString &locale, const QTimeZone &zone)
{
    // The date part has the same medium style as in Writer::abbreviated(), so both write the day
    // alike.
    return formatted(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                             icuLocale(locale)),
                     date, zone);
}

QString timeWithSeconds(const QDateTime &date, const QString &locale, const QTimeZone &zone)
{
    // The medium time style has seconds; the short one stops at minutes.
    return formatted(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, icuLocale(locale)), date, zone);
}

} // namespace DateText
