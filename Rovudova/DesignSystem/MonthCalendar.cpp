/*
 * Answers questions about months, days and weekdays, and formats dates, through ICU for one locale
 * and one time zone. m_calendar serves as a template: at() clones it and sets the clone to an
 * instant, so a query never moves the shared one. Instants come in as QDateTime and go back out in
 * UTC. With no calendar or an invalid instant, the date calculations return nullopt, texts are
 * empty, and weekday and month length fall back to fixed numbers.
 */
#include "DesignSystem/MonthCalendar.h"

#include "Core/AppLanguage.h"
#include "Support/Text.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

UDate toUDate(const QDateTime &instant) { return UDate(instant.toMSecsSinceEpoch()); }
// The result is in UTC whatever the calendar's zone: midnight at UTC+7 reads as 17:00 of the day
// before. Take its day through this class, not from QDateTime's own date().
QDateTime fromUDate(UDate date) { return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC); }

icu::Locale icuLocale(const QString &name) { return icu::Locale(name.toUtf8().constData()); }

std::unique_ptr<icu::TimeZone> timeZone(const QString &id)
{
    if (!id.isEmpty()) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(Text::toIcu(id)));
        icu::UnicodeString found;
        // For an id it does not know, ICU returns a zone named as unknown instead of null, so the
        // name is checked too; such an id then gets the system's zone.
        if (zone && zone->getID(found) != icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID))
            return zone;
    }
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
}

} // namespace

MonthCalendar::MonthCalendar(const QString &localeName, const QString &timeZoneId)
    : m_localeName(localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU adopts the zone, hence release(): keeping it in the unique_ptr as well would delete it
    // twice.
    m_calendar.reset(icu::Calendar::createInstance(timeZone(timeZoneId).release(), icuLocale(localeName), status));
    if (U_FAILURE(status))
        m_calendar.reset();
    if (m_calendar) {
        // A midnight that a clock change skips starts the day at the first instant after it.
        m_calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    }
}

// Each copy owns its own ICU calendar; a calendar that could not be created stays null in the
// copy.
MonthCalendar::MonthCalendar(const MonthCalendar &other)
    : m_localeName(other.m_localeName)
    , m_calendar(other.m_calendar ? other.m_calendar->clone() : nullptr)
{
}

MonthCalendar &MonthCalendar::operator=(const MonthCalendar &other)
{
    if (this != &other) {
        m_localeName = other.m_localeName;
        m_calendar.reset(other.m_calendar ? other.m_calendar->clone() : nullptr);
    }
    return *this;
}

MonthCalendar::~MonthCalendar() = default;

// The id of the zone in use, so after a fallback it names the system's zone and not the id that
// was asked for.
QString MonthCalendar::timeZoneId() const
{
    if (!m_calendar)
        return {};
    icu::UnicodeString id;
    return Text::fromIcu(m_calendar->getTimeZone().getID(id));
}

// The clone is the caller's to change, as startOf() and add() do. Null means that there is no
// calendar, the instant is invalid or ICU refused it.
std::unique_ptr<icu::Calendar> MonthCalendar::at(const QDateTime &instant) const
{
    if (!m_calendar || !instant.isValid())
        return nullptr;
    std::unique_ptr<icu::Calendar> calendar(m_calendar->clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(instant), status);
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

// In ICU's numbering, 1 is Sunday and 7 Saturday, as in weekday(); Sunday is also the answer on
// failure.
int MonthCalendar::firstWeekday() const
{
    if (!m_calendar)
        return 1;
    UErrorCode status = U_ZERO_ERROR;
    const int first = m_calendar->getFirstDayOfWeek(status);
    return U_SUCCESS(status) ? first : 1;
}

int MonthCalendar::weekday(const QDateTime &day) const
{
    const auto calendar = at(day);
    UErrorCode status = U_ZERO_ERROR;
    const int value = calendar ? calendar->get(UCAL_DAY_OF_WEEK, status) : 0;
    return calendar && U_SUCCESS(status) ? value : 1;
}

namespace {

// The first instant of the date `calendar` is on (its day or, with `month`, day 1 of its
// month) on its wall clock.
std::optional<QDateTime> startOf(icu::Calendar &calendar, bool month)
{
    UErrorCode status = U_ZERO_ERROR;
    // The extended year counts through the eras in one number, so the era need not be saved and
    // set again.
    const int32_t year = calendar.get(UCAL_EXTENDED_YEAR, status);
    const int32_t monthNumber = calendar.get(UCAL_MONTH, status);
    const int32_t day = month ? 1 : calendar.get(UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The fields must be read before this, since clear() wipes them. It also drops the time of
    // day, so getTime() resolves the date to its midnight, or to the first valid instant after a
    // skipped one.
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, year);
    calendar.set(UCAL_MONTH, monthNumber);
    calendar.set(UCAL_DATE, day);
    const UDate start = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(start);
}

} // namespace

std::optional<QDateTime> MonthCalendar::startOfDay(const QDateTime &instant) const
{
    const auto calendar = at(instant);
    return calendar ? startOf(*calendar, false) : std::nullopt;
}

std::optional<QDateTime> MonthCalendar::startOfMonth(const QDateTime &instant) const
{
    const auto calendar = at(instant);
    return calendar ? startOf(*calendar, true) : std::nullopt;
}

std::optional<QDateTime> MonthCalendar::add(const QDateTime &instant, int field, int amount) const
{
    const auto calendar = at(instant);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU adds on the wall clock: a day added across a clock change keeps its time of day, and a
    // month added to 31 January is pinned to the last day of February. A failure stays in
    // `status`, so the one check below covers both calls.
    calendar->add(UCalendarDateFields(field), amount, status);
    const UDate result = calendar->getTime(status);
    return U_SUCCESS(status) ? std::optional(fromUDate(result)) : std::nullopt;
}

std::optional<QDateTime> MonthCalendar::addDays(const QDateTime &instant, int days) const { return add(instant, UCAL_DATE, days); }

std::optional<QDateTime> MonthCalendar::addMonths(const QDateTime &instant, int months) const
{
    return add(instant, UCAL_MONTH, months);
}

int MonthCalendar::daysInMonth(const QDateTime &monthStart) const
{
    const auto calendar = at(monthStart);
    UErrorCode status = U_ZERO_ERROR;
    const int days = calendar ? calendar->getActualMaximum(UCAL_DATE, status) : 0;
    // With no calendar or an invalid instant, the 30 is only a loop bound for days(): its
    // addDays() fails as well and the list stays empty.
    return calendar && U_SUCCESS(status) && days > 0 ? days : 30;
}

int MonthCalendar::leadingBlanks(const QDateTime &monthStart) const
{
    // The 7 keeps the difference from going negative. With weeks from Monday (2), a month starting
    // on Wednesday (4) has (4 - 2 + 7) % 7 = 2 blanks, and one starting on Sunday (1) has 6.
    return (weekday(monthStart) - firstWeekday() + 7) % 7;
}

QList<QDateTime> MonthCalendar::days(const QDateTime &monthStart) const
{
    QList<QDateTime> list;
    const int count = daysInMonth(monthStart);
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Each day's own start: a day whose midnight is skipped starts later than 24 hours on.
        const auto day = addDays(monthStart, i);
        // The offset i gives the day's place in the month only when monthStart is on day 1. A day
        // that cannot be computed is left out.
        if (const auto start = day ? startOfDay(*day) : std::nullopt)
            list.append(*start);
    }
    return list;
}

QStringList MonthCalendar::weekdaySymbols() const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icuLocale(m_localeName), status);
    QStringList list;
    if (U_FAILURE(status))
        return list;
    int32_t count = 0;
    // The array belongs to `symbols`, so the names are copied into the list before it goes out of
    // scope.
    const icu::UnicodeString *names = symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::NARROW);
    // ICU's list starts with an empty entry so that Sunday is 1.
    for (int32_t i = 1; i < count; ++i)
        list.append(Text::fromIcu(names[i]));
    return list;
}

QStringList MonthCalendar::weekdayColumns() const
{
    const QStringList symbols = weekdaySymbols();
    if (symbols.size() != 7)
        return symbols;
    QStringList columns;
    // Turns the Sunday-first list to the locale's week. With Monday (2) first, column 0 takes
    // index 1, Monday, and column 6 takes (6 + 2 - 1) % 7 = 0, Sunday.
    for (int i = 0; i < 7; ++i)
        columns.append(symbols.at((i + firstWeekday() - 1) % 7));
    return columns;
}

QString MonthCalendar::format(const QDateTime &instant, const QString &skeleton, const QString &localeName) const
{
    if (!m_calendar || !instant.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(localeName);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return {};
    // The skeleton only names the fields wanted; the locale decides their order and punctuation,
    // so "yMMMd" becomes "MMM d, y" in US English.
    const icu::UnicodeString pattern = generator->getBestPattern(Text::toIcu(skeleton), status);
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    // A new formatter uses the system's zone; without this, an instant near midnight could show
    // the neighbouring day.
    formatter.setTimeZone(m_calendar->getTimeZone());
    icu::UnicodeString out;
    formatter.format(toUDate(instant), out);
    return Text::fromIcu(out);
}

// Written in the calendar's own locale, while other callers of format() may pass a different one.
QString MonthCalendar::monthTitle(const QDateTime &month) const { return format(month, QStringLiteral("yMMMM"), m_localeName); }

QString MonthCalendar::shippedLanguage(const QStringList &uiLanguages)
{
    // The language choice's own walk over the preferred languages, with Vietnamese, the
    // source language, as the last preference instead of its English fallback.
    return AppLanguages::code(AppLanguage::System, uiLanguages + QStringList{QStringLiteral("vi")});
}
