#include "Detection/PasswordStrength.h"

#include "Detection/KeyHeuristics.h"
#include "Support/Text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QString deLeeted(QString text)
{
    for (QChar &c : text) {
        const auto *entry = std::find_if(PasswordStrength::leetMap.cbegin(), PasswordStrength::leetMap.cend(),
                                         [c](const auto &pair) { return c == QChar(pair.first); });
        if (entry != PasswordStrength::leetMap.cend())
            c = QChar(entry->second);
    }
    return text;
}

const QStringList &normalizedFragments()
{
    static const QStringList fragments = [] {
        QStringList out;
        for (const QStringView fragment : PasswordStrength::weakFragments)
            out.append(deLeeted(fragment.toString()));
        return out;
    }();
    return fragments;
}

PasswordStrength::Level levelOf(double bits)
{
    using Level = PasswordStrength::Level;
    return bits < 40 ? Level::weak : bits < 60 ? Level::fair : bits < 80 ? Level::good : Level::strong;
}

} // namespace

PasswordStrength::Estimate PasswordStrength::estimate(const QString &password)
{
    if (password.isEmpty())
        return {};
    const QString lower = Text::lower(password);
    if (std::find(commonPasswords.cbegin(), commonPasswords.cend(), QStringView(lower)) != commonPasswords.cend())
        return {};

    bool hasLower = false, hasUpper = false, hasNumber = false, hasOther = false;
    qsizetype n = 0;
    KeyText::forEachCharacter(password, [&](QStringView character) {
        const char32_t c = Text::firstCodePoint(character);
        const bool letter = Text::isLetter(c), number = Text::isNumber(c);
        hasLower = hasLower || Text::isLowercase(c);
        hasUpper = hasUpper || Text::isUppercase(c);
        hasNumber = hasNumber || number;
        hasOther = hasOther || (!letter && !number);
        ++n;
    });
    const int pool = (hasLower ? 26 : 0) + (hasUpper ? 26 : 0) + (hasNumber ? 10 : 0) + (hasOther ? 33 : 0);

    const double entropy = shannonEntropy(password);
    const double log2n = std::log2(double(n));
    const double ratio = std::min(log2n >= 1 ? entropy / log2n : entropy, 1.0);
    // A password in which no kind was counted (letters without case) counts 1 bit a character.
    const double bits = double(n) * std::log2(double(pool >= 3 ? pool : 2)) * ratio;

    Level level = levelOf(bits);
    if (level > Level::fair) {
        const QString normalized = deLeeted(lower);
        const QStringList &fragments = normalizedFragments();
        if (std::any_of(fragments.cbegin(), fragments.cend(), [&](const QString &f) { return normalized.contains(f); }))
            level = Level::fair;
    }
    return {level, bits};
}

std::optional<PasswordStrength::Level> PasswordStrength::levelFromRawValue(int raw)
{
    if (raw < int(Level::weak) || raw > int(Level::strong))
        return std::nullopt;
    return Level(raw);
}
