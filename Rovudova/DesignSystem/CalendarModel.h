#pragma once

#include "DesignSystem/MonthCalendar.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;

// What CYCalendar and CYDateField show and do, decided here so that tests can drive it: the
// month on screen, its title, the weekday initials, the day cells (each day's start, which a
// pick chooses) with their looks, the month arrows and the quick picks.
//
// Everything speaks the application's language, as every other date in the window does: the
// date field's face is in the interface locale (`regionLocale`: the application's language in
// the system's region, DateText's); the month title, the weekday initials and the week's order
// are the application's language's (`language`: vi or en); the quick picks' titles come from
// the translations (qsTr in the QML). Each, and the time zone, may be set; empty means the
// application's (the system's time zone).
class CalendarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QDateTime month READ month NOTIFY monthChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage RESET resetLanguage NOTIFY calendarChanged)
    Q_PROPERTY(QString regionLocale READ regionLocale WRITE setRegionLocale RESET resetRegionLocale NOTIFY calendarChanged)
    Q_PROPERTY(QString timeZone READ timeZone WRITE setTimeZone RESET resetTimeZone NOTIFY calendarChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY weekdaysChanged)
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateTextChanged)
public:
    // Now from the system clock.
    explicit CalendarModel(QObject *parent = nullptr);
    // `clock` is not owned and must outlive the model.
    explicit CalendarModel(const Clock &clock, QObject *parent = nullptr);
    void setClock(const Clock &clock);

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);
    QDateTime month() const { return m_month; }

    QString language() const;
    void setLanguage(const QString &language);
    void resetLanguage() { setLanguage({}); }
    QString regionLocale() const;
    void setRegionLocale(const QString &locale);
    void resetRegionLocale() { setRegionLocale({}); }
    QString timeZone() const { return m_calendar.timeZoneId(); }
    void setTimeZone(const QString &zone);
    void resetTimeZone() { setTimeZone({}); }

    QString title() const { return m_title; }
    QStringList weekdays() const { return m_weekdays; }
    // One entry per cell after the weekday row: null for a blank before the first day, else
    // { date, day, selected, today, past }.
    QVariantList cells() const { return m_cells; }
    bool canGoBack() const { return m_canGoBack; }
    // `date` on the date field's face: the abbreviated date in the region format.
    QString dateText() const { return m_dateText; }

    // Shows the month of `date` (the calendar does so when it appears).
    Q_INVOKABLE void showMonthOfDate();
    // One month back (−1) or on (+1); never before the current month; unchanged when the
    // calendar cannot tell.
    Q_INVOKABLE void shiftMonth(int months);
    // Now plus `days` days at the same time of day; invalid when it cannot be computed.
    Q_INVOKABLE QDateTime daysFromNow(int days) const;

Q_SIGNALS:
    void dateChanged();
    void monthChanged();
    void calendarChanged();
    void titleChanged();
    void weekdaysChanged();
    void cellsChanged();
    void canGoBackChanged();
    void dateTextChanged();

private:
    QDateTime now() const;
    void rebuildCalendar();
    void setMonth(const QDateTime &month);
    void refresh();

    const Clock *m_clock;
    QString m_language; // empty: the system's
    QString m_regionLocale;
    QString m_timeZone;
    MonthCalendar m_calendar;
    QDateTime m_date;
    QDateTime m_month;
    QString m_title;
    QStringList m_weekdays;
    QVariantList m_cells;
    bool m_canGoBack = false;
    QString m_dateText;
};
