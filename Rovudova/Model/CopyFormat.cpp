#include "Model/CopyFormat.h"

#include "Model/Secret.h"
#include "Support/Localization.h"

namespace CopyFormats {

QList<CopyFormat> all() { return {CopyFormat::raw, CopyFormat::dotenv, CopyFormat::exportLine, CopyFormat::cyRun}; }

QString label(CopyFormat format)
{
    switch (format) {
    case CopyFormat::raw:
        return Tr::tr("Chỉ giá trị");
    case CopyFormat::dotenv:
        return Tr::tr("Dòng .env");
    case CopyFormat::exportLine:
        return Tr::tr("Lệnh export");
    case CopyFormat::cyRun:
        return Tr::tr("Lệnh an toàn cy run (không lộ key)");
    }
    return {};
}

QString dotenvValue(const QString &value)
{
    bool needsQuotes = false;
    for (const QChar c : value) {
        // Whitespace in the Unicode sense: line breaks, no-break and ideographic spaces too.
        if (c.isSpace() || c == QLatin1Char('#') || c == QLatin1Char('"')) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return value;
    // The backslash goes first: otherwise a value ending in one would escape the closing quote,
    // and a literal "\n" inside a value would read back as a line feed.
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString shellQuoted(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString text(CopyFormat format, const Secret &secret)
{
    QStringList lines;
    switch (format) {
    case CopyFormat::raw:
        return secret.value;
    case CopyFormat::dotenv:
        for (const EnvPair &pair : secret.envVars())
            lines.append(pair.name + QLatin1Char('=') + dotenvValue(pair.value));
        return lines.join(QLatin1Char('\n'));
    case CopyFormat::exportLine:
        for (const EnvPair &pair : secret.envVars())
            lines.append(QLatin1String("export ") + pair.name + QLatin1Char('=') + shellQuoted(pair.value));
        return lines.join(QLatin1Char('\n'));
    case CopyFormat::cyRun:
        return QLatin1String("cy run ") + secret.effectiveEnvName() + QLatin1String(" -- ") + Tr::tr("<lệnh cần key>");
    }
    return {};
}

} // namespace CopyFormats
