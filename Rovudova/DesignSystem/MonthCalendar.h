#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

// The month arithmetic of the date field's calendar, on ICU: the week's first day, the days of
// a month with the blanks before its first day, the weekday initials and the month's title in
// a locale, and the start of a day in a time zone. QtCore and ICU only; copies are independent
// and const members may be used from any thread.
//
// Days are instants (QDateTime): "the start of a day" is the first instant of that date on the
// calendar's wall clock, normally midnight; on a day whose midnight a daylight-saving change
// skips, the first instant after it.
class MonthCalendar {
public:
    // `localeName` ("vi", "en", "en_GB") sets the week's order, the weekday initials and the
    // month title; `timeZoneId` (IANA, "Asia/Ho_Chi_Minh") the wall clock, the system's when
    // empty or unknown.
    explicit MonthCalendar(const QString &localeName, const QString &timeZoneId = {});
    MonthCalendar(const MonthCalendar &other);
    MonthCalendar &operator=(const MonthCalendar &other);
    ~MonthCalendar();

    QString localeName() const { return m_localeName; }
    QString timeZoneId() const;

    // 1 = Sunday … 7 = Saturday.
    int firstWeekday() const;
    int weekday(const QDateTime &day) const;

    std::optional<QDateTime> startOfDay(const QDateTime &instant) const;
    // The first instant of the month of `instant`.
    std::optional<QDateTime> startOfMonth(const QDateTime &instant) const;
    std::optional<QDateTime> addDays(const QDateTime &instant, int days) const;
    std::optional<QDateTime> addMonths(const QDateTime &instant, int months) const;

    // Of the month that holds `monthStart`: its number of days (30 when ICU cannot tell), how
    // many blank cells come before its first day in a week that starts on firstWeekday(), and
    // the start of each of its days in order.
    int daysInMonth(const QDateTime &monthStart) const;
    int leadingBlanks(const QDateTime &monthStart) const;
    QList<QDateTime> days(const QDateTime &monthStart) const;

    // The very short stand-alone weekday names ("S", "M" …; "CN", "T2" …), Sunday first.
    QStringList weekdaySymbols() const;
    // The same in the order of the grid's columns, from firstWeekday().
    QStringList weekdayColumns() const;
    // The wide month name and the year ("February 2026", "tháng 2 năm 2026").
    QString monthTitle(const QDateTime &month) const;
    // `instant` as a date in the pattern for `skeleton` ("yMMMd": "Feb 3, 2026", "3 thg 2, 2026") in
    // `localeName`, on this calendar's wall clock.
    QString format(const QDateTime &instant, const QString &skeleton, const QString &localeName) const;

    // The language of the calendar's texts: the first of `uiLanguages` that the application
    // ships ("vi" or "en"), else "vi".
    static QString shippedLanguage(const QStringList &uiLanguages);

private:
    std::unique_ptr<icu::Calendar> at(const QDateTime &instant) const;
    // `amount` of an ICU calendar field (UCalendarDateFields) added on the wall clock.
    std::optional<QDateTime> add(const QDateTime &instant, int field, int amount) const;

    QString m_localeName;
    std::unique_ptr<icu::Calendar> m_calendar; // prototype, cloned for every computation
};
