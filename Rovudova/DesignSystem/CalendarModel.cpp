/*
 * Derives what a month picker shows (title, weekday row, day cells, back arrow, date text) from a
 * chosen date, a month on screen and a clock. Changes to these inputs end in refresh(), which
 * works all of it out again and announces only what differs. A new language or time zone first
 * replaces the MonthCalendar in rebuildCalendar(). No timer runs here, so "today" moves on only
 * with the next refresh().
 */
#include "DesignSystem/CalendarModel.h"

#include "Support/Clock.h"
#include "Support/DateText.h"

#include <QLocale>

namespace {

// The application's language, which every other date on screen speaks (the language of the
// interface locale: "en" of "en_VN"); before the application chose one, the first of the
// system's languages that it ships. The window is built anew at a language switch, and this
// model with it.
QString interfaceLanguage()
{
    const QString language = DateText::interfaceLocale().section(QLatin1Char('_'), 0, 0);
    if (language == QLatin1String("vi") || language == QLatin1String("en"))
        return language;
    return MonthCalendar::shippedLanguage(QLocale::system().uiLanguages());
}

// The field is written before its signal goes out, so a handler already reads the new value; an
// equal value emits nothing.
template <typename T, typename Signal>
void update(CalendarModel *owner, T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(owner->*signal)();
}

} // namespace

CalendarModel::CalendarModel(QObject *parent)
    : CalendarModel(Clock::system(), parent)
{
}

CalendarModel::CalendarModel(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(&clock)
    , m_calendar(interfaceLanguage())
{
    // The order matters: now() reads m_clock, and the month is worked out from m_date with
    // m_calendar. Without a usable calendar the month falls back to the date itself.
    m_date = now();
    m_month = m_calendar.startOfMonth(m_date).value_or(m_date);
    refresh();
}

void CalendarModel::setClock(const Clock &clock)
{
    m_clock = &clock;
    refresh();
}

QDateTime CalendarModel::now() const { return m_clock->now(); }

// The month on screen stays where it is; showMonthOfDate() moves it. dateChanged goes out before
// refresh(), so its handlers still read the old cells and dateText.
void CalendarModel::setDate(const QDateTime &date)
{
    if (date == m_date)
        return;
    m_date = date;
    Q_EMIT dateChanged();
    refresh();
}

QString CalendarModel::language() const { return m_calendar.localeName(); }

void CalendarModel::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    rebuildCalendar();
}

QString CalendarModel::regionLocale() const { return m_regionLocale.isEmpty() ? DateText::interfaceLocale() : m_regionLocale; }

// Only dateText depends on this locale, so the calendar is kept and no month is recomputed.
void CalendarModel::setRegionLocale(const QString &locale)
{
    if (locale == m_regionLocale)
        return;
    m_regionLocale = locale;
    Q_EMIT calendarChanged();
    refresh();
}

void CalendarModel::setTimeZone(const QString &zone)
{
    if (zone == m_timeZone)
        return;
    m_timeZone = zone;
    rebuildCalendar();
}

// m_month is an instant, and on another clock it can fall in the month before: 1 March 00:00 at
// UTC+7 is 28 February 17:00 in UTC. Fourteen days on is 14 March there, whose month starts on 1
// March.
void CalendarModel::rebuildCalendar()
{
    m_calendar = MonthCalendar(m_language.isEmpty() ? interfaceLanguage() : m_language, m_timeZone);
    Q_EMIT calendarChanged();
    // The same month on the new wall clock (the middle of a month is in it on every clock).
    if (const auto start = m_calendar.startOfMonth(m_month.addDays(14)))
        setMonth(*start);
    refresh();
}

// Does not rebuild the cells or title: callers run refresh() afterwards.
void CalendarModel::setMonth(const QDateTime &month)
{
    if (month == m_month)
        return;
    m_month = month;
    Q_EMIT monthChanged();
}

void CalendarModel::showMonthOfDate()
{
    setMonth(m_calendar.startOfMonth(m_date).value_or(m_date));
    refresh();
}

void CalendarModel::shiftMonth(int months)
{
    if (months < 0 && !m_canGoBack)
        return;
    // Taking the start again matters where a month begins after a skipped midnight, as the later
    // hour would otherwise carry over into the next month.
    const auto moved = m_calendar.addMonths(m_month, months);
    const auto start = moved ? m_calendar.startOfMonth(*moved) : std::nullopt;
    if (!start)
        return;
    setMonth(*start);
    refresh();
}

QDateTime CalendarModel::daysFromNow(int days) const { return m_calendar.addDays(now(), days).value_or(QDateTime()); }

void CalendarModel::refresh()
{
    // The clock is read once, so today and the current month cannot end up on two sides of a
    // midnight.
    const QDateTime current = now();
    const QDateTime today = m_calendar.startOfDay(current).value_or(current);
    const QDateTime thisMonth = m_calendar.startOfMonth(current).value_or(current);
    const std::optional<QDateTime> chosen = m_calendar.startOfDay(m_date);

    QVariantList cells;
    for (int i = m_calendar.leadingBlanks(m_month); i > 0; --i)
        cells.append(QVariant());
    const QList<QDateTime> days = m_calendar.days(m_month);
    // Days, today and the chosen day are all starts of day from the same calendar, so comparing
    // instants compares dates. An invalid m_date leaves `chosen` empty and no cell selected.
    for (int i = 0; i < days.size(); ++i) {
        const QDateTime &day = days.at(i);
        cells.append(QVariantMap{
            {QStringLiteral("date"), day},
            {QStringLiteral("day"), i + 1},
            {QStringLiteral("selected"), chosen && day == *chosen},
            {QStringLiteral("today"), day == today},
            {QStringLiteral("past"), day < today},
        });
    }

    update(this, m_title, m_calendar.monthTitle(m_month), &CalendarModel::titleChanged);
    update(this, m_weekdays, m_calendar.weekdayColumns(), &CalendarModel::weekdaysChanged);
    update(this, m_cells, cells, &CalendarModel::cellsChanged);
    update(this, m_canGoBack, m_month > thisMonth, &CalendarModel::canGoBackChanged);
    update(this, m_dateText, m_calendar.format(m_date, QStringLiteral("yMMMd"), regionLocale()), &CalendarModel::dateTextChanged);
}
