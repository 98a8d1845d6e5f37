#pragma once

#include "Agent/AgentProject.h"
#include "Support/AtomicFile.h"
#include "Support/Result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class UserDefaults;

// The project folders the user connected: each one's CLAUDE.md and AGENTS.md carry the
// instruction block with the vault's key names. The list survives restarts in the setting
// "agentProjects". The agent screen shows its folder dialog (folderDialogTitle(), ...)
// and hands the chosen folder to addProject(); it rewrites every folder when the key names
// change. Main thread only; file work is synchronous.
class AgentProjects final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<AgentProject> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
public:
    static constexpr QLatin1StringView settingsKey{"agentProjects"};
    // The instruction files of a project folder, in the order they are written.
    static const QStringList &instructionFiles();

    AgentProjects(UserDefaults &defaults, const Clock &clock, QObject *parent = nullptr);

    // The folder dialog's texts: folders only, one at a time, no button to create one.
    static QString folderDialogTitle();
    static QString folderDialogMessage();
    static QString folderDialogAcceptLabel();

    // Writes the block for `names` into the folder: into those of CLAUDE.md and AGENTS.md
    // that exist, or into both (created) when neither does. With onlyIfChanged a file whose
    // text would stay the same is neither written nor listed. Answers the names of the files
    // written; fails with the first failing write (earlier files stay written). A file that
    // is left as it was for a cause of its own (not UTF-8, not ours to write, a dangling link,
    // changed by another program all along) is skipped and added to `skipped` with that
    // cause. Created files get the mode the user's umask gives; existing ones keep theirs.
    struct Skipped {
        QString path;
        Error error;
    };
    static Result<QStringList> upsertBlock(const QString &folder, const QStringList &names, bool onlyIfChanged,
                                           QList<Skipped> *skipped = nullptr, const AtomicFile::Options &options = {});

    // Connects the folder the user chose: writes the block into it (every file taken, changed
    // or not) and remembers it, replacing a project with the same path in place. None when
    // no folder was chosen or a step failed (then lastError says why).
    std::optional<AgentProject> addProject(const QString &folder, const QStringList &names);
    // Writes the block again into a remembered folder: true when a file changed, false when
    // every file already held it. A failure is an error, never "nothing changed": a folder
    // that no longer exists, a failed write, or a file left as it was for a cause of its own
    // while no other file changed; lastError then says the same. The list is stored also
    // when nothing changed. Never clears lastError.
    Result<bool> rewrite(const AgentProject &project, const QStringList &names);
    // Forgets the folder; its files keep their block.
    void remove(const AgentProject &project);
    void save();

    QList<AgentProject> items() const { return m_items; }
    QString lastError() const { return m_lastError; }

    // Lets tests make writes fail (a full disk); the shared instance never sets it.
    void setFileOptions(AtomicFile::Options options) { m_fileOptions = std::move(options); }

Q_SIGNALS:
    void itemsChanged();
    void lastErrorChanged();

private:
    void setItems(QList<AgentProject> items);
    void setLastError(const QString &error);
    void reportSkipped(const QList<Skipped> &skipped);

    UserDefaults &m_defaults;
    const Clock &m_clock;
    QList<AgentProject> m_items;
    QString m_lastError;
    AtomicFile::Options m_fileOptions;
};

namespace AgentFileTexts {
// The lastError text for an instruction or configuration file that exists but can't be read
// as UTF-8: it is never overwritten.
QString unreadable(const QString &displayPath);
// The lastError text for a file left as it was, naming the cause (permission denied, a
// dangling link, changed by another program, not text); any other error is its own text.
QString problem(const QString &displayPath, const Error &error);
} // namespace AgentFileTexts
