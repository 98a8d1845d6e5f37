#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <climits>

// Every user-facing text is written in Vietnamese in the code and is its own lookup key.
//
//   Tr::tr("Đã chép")                       the text in the chosen language
//   Tr::text("Đã xoá %@ khoá", name)        looked up, then "%@"/"%lld" filled in one pass
//   Tr::count("%n khoá của %@", nullptr, n, name)
//                                           the form for n (English "1 key", "2 keys"), "%n"
//                                           written as n, then the rest filled as by text()
//
// All three are picked up by `make translations` (lupdate) into translations/rovudova_en.ts under
// the context "Rovudova". A text missing from the chosen language's table comes back as the
// Vietnamese source. Safe to call from any thread: the translator list is guarded by Qt.
// QML uses qsTr() (qsTr("%n ngày", "", n) for a count), and L10n.fill() for placeholders.
namespace L10n {

// Fills "%@" (a text) and "%lld"/"%ld"/"%d" (an integer) from `args` in order, in one pass:
// a value that itself contains "%@" is never expanded again. "%%" is a percent sign.
// Placeholders without a value are left as they are; surplus values are ignored.
QString fill(const QString &format, const QVariantList &args);

template <typename... Args>
QString fillWith(const QString &format, Args &&...args)
{
    return fill(format, QVariantList{QVariant::fromValue(std::forward<Args>(args))...});
}

} // namespace L10n

class Tr {
    Q_DECLARE_TR_FUNCTIONS(Rovudova)
public:
    template <typename... Args>
    static QString text(const char *source, Args &&...args)
    {
        return L10n::fillWith(tr(source), std::forward<Args>(args)...);
    }
    // lupdate reads the call as tr(source, disambiguation, n), which makes the entry a numerus
    // one: the disambiguation (mostly nullptr) must stay in that place.
    template <typename... Args>
    static QString count(const char *source, const char *disambiguation, qint64 n, Args &&...args)
    {
        const int shown = int(std::clamp<qint64>(n, INT_MIN, INT_MAX));
        return L10n::fillWith(tr(source, disambiguation, shown), std::forward<Args>(args)...);
    }
};
