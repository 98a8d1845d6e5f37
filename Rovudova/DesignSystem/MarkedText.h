#pragma once

#include <QString>
#include <QVariantList>

// Localized texts may mark words bold with double asterisks ("Khoá **%@** đã lộ") and inline
// code with backticks ("Bảo agent chạy `cy run …`"). Only the text's own marks count: the values filled into it (a key's name, where a value was seen)
// come from outside and always show exactly as they are, markup and asterisks included.
namespace MarkedText {

// The text as Qt's StyledText: every character escaped (markup characters as entities, blanks
// that StyledText would collapse as non-breaking blanks, line breaks as <br>), each pair of
// the format's own "**" turned into <b>…</b> (an unpaired last one stays literal), each pair of
// its backticks into a span in the monospace face (monoFamily; its content stays as it is,
// asterisks included), then the placeholders filled in one pass (L10n::fill) with the values
// escaped the same way. A text with code needs rich text to show it (StyledText knows no
// font family): hasCode tells.
QString styledText(const QString &format, const QVariantList &args = {});

// The family of the system's fixed-pitch font, as the code spans name it.
QString monoFamily();

// Whether styledText's output holds a code span.
inline bool hasCode(const QString &styled) { return styled.contains(QLatin1String("<span style=")); }

} // namespace MarkedText
