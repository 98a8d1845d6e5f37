#pragma once

#include <QString>

#include <cstdio>

// How rovudova-cloud writes: UTF-8 at once, and every failure as one line on standard error.
namespace ToolOutput {

inline void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The exit status of a failure.
inline int fail(const QString &message)
{
    print(stderr, QStringLiteral("rovudova-cloud: ") + message + QLatin1Char('\n'));
    return 1;
}

} // namespace ToolOutput
