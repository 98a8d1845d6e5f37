#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// How hard a password is to guess: four levels and an estimate in bits, from the size of the
// character pool it uses and how evenly it uses it. The most common passwords are weak with
// 0 bits outright; one built around a common word is at most fair. Pure, any thread, cheap
// enough for every redraw of the strength bar.
struct PasswordStrength {
    // Ordered by raw value: weak < fair < good < strong.
    enum class Level { weak = 0, fair = 1, good = 2, strong = 3 };

    struct Estimate {
        Level level = Level::weak;
        double bits = 0.0;
        friend bool operator==(const Estimate &, const Estimate &) = default;
    };

    static Estimate estimate(const QString &password);
    static std::optional<Level> levelFromRawValue(int raw);

    // Compared with the lower-cased password, whole.
    static constexpr std::array<QStringView, 15> commonPasswords{
        u"123456", u"12345678", u"123456789", u"111111", u"123123", u"password", u"password1", u"qwerty",
        u"qwerty123", u"iloveyou", u"abc123", u"matkhau", u"matkhau123", u"anhyeuem", u"emyeuanh"};
    // Looked for inside the lower-cased password; both sides read through leetMap first, so
    // "p@ssw0rd" holds "password" and a digit run still finds itself.
    static constexpr std::array<QStringView, 10> weakFragments{
        u"password", u"123456", u"qwerty", u"abc123", u"admin", u"iloveyou", u"letmein", u"matkhau", u"yeuem", u"vietnam"};
    // Look-alike characters read as the letters they stand for.
    static constexpr std::array<std::pair<char16_t, char16_t>, 9> leetMap{{
        {u'@', u'a'}, {u'0', u'o'}, {u'1', u'i'}, {u'3', u'e'}, {u'$', u's'},
        {u'!', u'i'}, {u'4', u'a'}, {u'5', u's'}, {u'7', u't'},
    }};
};
