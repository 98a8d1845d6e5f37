#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The rules the team screens read typed text by.
namespace TeamText {

// Without the spaces and tabs at either end; line breaks stay, so a typed one makes the text
// unusable rather than vanishing.
inline QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// `text` as a URL when the whole of it is one (nothing dropped or mended on the way).
inline std::optional<QUrl> strictUrl(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace TeamText
