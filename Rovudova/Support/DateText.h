#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <memory>

// Dates as words for people, written by ICU in a locale of the caller's choice: by default
// (an empty name) the interface's, the language the application speaks with the system's
// region, so an English window on a Vietnamese desktop says "3 days ago". Any thread.
namespace DateText {

// The system's locale as ICU names it ("vi_VN", "en_US", …).
QString systemLocale();

// The locale dates are written in when the caller names none: the system's until the
// application's language is set (`LanguageSwitcher` sets it with its translation table, so
// dates and texts switch together). Read at every call, so a text made after a switch follows.
QString interfaceLocale();
void setInterfaceLocale(const QString &locale);

// `date` said from `now`: the calendar difference counted in `zone` from now to the date,
// told in its largest unit that is not zero (years, months, weeks, days, hours, minutes,
// seconds), long forms, with the locale's names where it has one ("yesterday", "next
// month", "now"), written to stand inside a sentence ("chép hôm qua", where ICU gives
// "Hôm qua" as a line of its own).
QString relative(const QDateTime &date, const QDateTime &now, const QString &locale = {},
                 const QTimeZone &zone = QTimeZone::systemTimeZone());

// The day of `date` in `zone`, month abbreviated, no time ("Dec 16, 2026").
QString abbreviated(const QDateTime &date, const QString &locale = {},
                    const QTimeZone &zone = QTimeZone::systemTimeZone());

// The day as abbreviated() says it followed by the short time ("Dec 16, 2026, 10:14 PM").
QString abbreviatedWithTime(const QDateTime &date, const QString &locale = {},
                            const QTimeZone &zone = QTimeZone::systemTimeZone());

// The time of day alone, with seconds, in the locale's standard style ("10:14:05 PM").
QString timeWithSeconds(const QDateTime &date, const QString &locale = {},
                        const QTimeZone &zone = QTimeZone::systemTimeZone());

// relative() and abbreviated() for many dates in one locale and zone: ICU's calendar and
// formatters are made at the first use and kept, where each call of the functions above makes
// them afresh (a list of a thousand dates). The locale is fixed when the writer is made: make
// one per list rather than keeping it across a language switch. One thread at a time.
class Writer {
public:
    explicit Writer(const QString &locale = {}, const QTimeZone &zone = QTimeZone::systemTimeZone());
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    QString relative(const QDateTime &date, const QDateTime &now) const;
    QString abbreviated(const QDateTime &date) const;

private:
    struct Icu;
    std::unique_ptr<Icu> m_icu;
};

} // namespace DateText
