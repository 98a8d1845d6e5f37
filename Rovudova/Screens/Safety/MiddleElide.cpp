/*
 * Shortens a text by binary search over how many characters to keep, measuring each candidate with
 * the same wrapping that decides whether the text needs cutting.
 */
#include "Screens/Safety/MiddleElide.h"

#include "DesignSystem/CYFont.h"

namespace MiddleElide {

int lineCount(const QString &text, const QFont &font, qreal width)
{
    return wrappedLineCount(text, font, width, QTextOption::WrapAnywhere);
}

QString elided(const QString &text, const QFont &font, qreal width, int lines)
{
    if (width <= 0 || lines < 1 || lineCount(text, font, width) <= lines)
        return text;
    const QString ellipsis(QChar(0x2026));
    // Cut between user-perceived characters only: never inside a surrogate pair.
    const auto headOf = [&text](qsizetype n) {
        if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
            --n;
        return text.left(n);
    };
    const auto tailOf = [&text](qsizetype n) {
        qsizetype start = text.size() - n;
        if (start > 0 && start < text.size() && text.at(start).isLowSurrogate())
            ++start;
        return text.mid(start);
    };
    // The head gets the odd character: 5 kept gives 3 before the ellipsis and 2 after.
    const auto candidate = [&](qsizetype kept) { return headOf((kept + 1) / 2) + ellipsis + tailOf(kept / 2); };
    // The most characters kept that still fit.
    qsizetype low = 0;
    qsizetype high = text.size() - 1;
    while (low < high) {
        // Rounded up so the range shrinks at each step: with low 3 and high 4, rounding down would
        // test 3 again and never end.
        const qsizetype middle = (low + high + 1) / 2;
        if (lineCount(candidate(middle), font, width) <= lines)
            low = middle;
        else
            high = middle - 1;
    }
    return candidate(low);
}

} // namespace MiddleElide
