#pragma once

// The Home folder the leak-scan end-to-end tests scan, a folder of the test's own: the shell
// history holds the value of the one key of `vault()`, a Claude Code transcript a GitHub
// token no vault holds. Made-up values of the right shapes (fake keys).

#include "Model/Secret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

struct ScanHome {
    static inline const QString storedValue = QStringLiteral("sk-proj-FAKEfakeFAKEfake0301FAKEfake");
    static inline const QString unknownToken = QStringLiteral("ghp_Q7xW2mK9pL4nR8sT1vY6zB3cD5fG0hJ2kM4n");

    QTemporaryDir dir;

    // Writes the two histories; false when the folder or a file could not be made.
    bool fill() const
    {
        return dir.isValid()
               && write(QStringLiteral(".zsh_history"), "ls\nexport OPENAI_API_KEY=" + storedValue.toUtf8() + "\ngit status\n")
               && write(QStringLiteral(".claude/projects/demo/session.jsonl"),
                        R"({"type":"user","message":{"content":"my token is )" + unknownToken.toUtf8() + R"("}})" "\n");
    }
    QString path() const { return dir.path(); }
    QString filePath(const QString &name) const { return dir.filePath(name); }

    // The vault holding "OpenAI production", whose value the shell history shows.
    static VaultFile vault()
    {
        Secret s;
        s.id = QUuid::createUuid();
        s.name = QStringLiteral("OpenAI production");
        s.envName = QStringLiteral("OPENAI_API_KEY");
        s.kind = SecretKind::apiKey;
        s.value = storedValue;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        s.createdAt = now.addDays(-30);
        s.updatedAt = now.addDays(-30);
        s.rotatedAt = now.addDays(-30);
        VaultFile vault;
        vault.items = {s};
        vault.teams = QList<Team>();
        return vault;
    }

private:
    bool write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};
