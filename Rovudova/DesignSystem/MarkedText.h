#pragma once

#include <QString>
#include <QVariantList>

// Localized texts may mark words bold with double asterisks ("Khoá **%@** đã lộ"). Only the
// text's own marks count: the values filled into it (a key's name, where a value was seen)
// come from outside and always show exactly as they are, markup and asterisks included.
namespace MarkedText {

// The text as Qt's StyledText: every character escaped (markup characters as entities, blanks
// that StyledText would collapse as non-breaking blanks, line breaks as <br>), each pair of
// the format's own "**" turned into <b>…</b> (an unpaired last one stays literal), then the
// placeholders filled in one pass (L10n::fill) with the values escaped the same way.
QString styledText(const QString &format, const QVariantList &args = {});

} // namespace MarkedText
