#include "Detection/PasswordGenerator.h"

#include "Detection/SecureRandom.h"

namespace PasswordGenerator {

QList<QString> characterClasses(const Options &options)
{
    QList<QString> classes{QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
    if (options.digits)
        classes.append(QStringLiteral("0123456789"));
    if (options.symbols)
        classes.append(QStringLiteral("!@#$%^&*-_=+?~.:"));
    if (options.avoidAmbiguous)
        for (QString &characters : classes)
            characters.removeIf([](QChar c) { return ambiguousCharacters.contains(c); });
    return classes;
}

QString generate(const Options &options)
{
    const QList<QString> classes = characterClasses(options);
    const QString pool = classes.join(QString());
    const qint64 target = std::max<qint64>(options.length, classes.size());

    SecureRandom random;
    QString password;
    password.reserve(target);
    auto draw = [&random](const QString &characters) -> std::optional<QChar> {
        const std::optional<quint64> k = random.uniform(quint64(characters.size()));
        return k ? std::optional<QChar>(characters.at(qsizetype(*k))) : std::nullopt;
    };
    for (const QString &characters : classes) {
        const std::optional<QChar> c = draw(characters);
        if (!c)
            return {};
        password.append(*c);
    }
    while (password.size() < target) {
        const std::optional<QChar> c = draw(pool);
        if (!c)
            return {};
        password.append(*c);
    }
    // Fisher-Yates: position p takes a uniform pick of the characters from p to the end, so
    // the one-per-class characters end up anywhere.
    for (qsizetype p = 0; p + 1 < password.size(); ++p) {
        const std::optional<quint64> k = random.uniform(quint64(password.size() - p));
        if (!k)
            return {};
        std::swap(password[p], password[p + qsizetype(*k)]);
    }
    return password;
}

} // namespace PasswordGenerator
