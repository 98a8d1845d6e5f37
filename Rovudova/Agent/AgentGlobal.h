#pragma once

#include "Agent/AgentFileEdit.h"
#include "Agent/MCPTarget.h"
#include "Support/AtomicFile.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Clock;
class UserDefaults;

// Connects every AI agent installed for the user at once: the instruction block goes into
// the global instruction files of Claude Code, Codex and Gemini CLI, and the MCP server entry
// that starts cy-mcp into the configuration files of the six applications of MCPTarget::all().
// The user grants the home folder once in a folder dialog; it is kept under "homeBookmarkRW"
// (FolderBookmark). Dot-folders are taken relative to that folder, Claude Desktop's under
// the XDG config folder. Main thread only; file work is synchronous.
class AgentGlobal final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn NOTIFY isOnChanged)
    // target id → display path of the file that holds our entry
    Q_PROPERTY(QVariantMap written READ writtenMap NOTIFY writtenChanged)
    // invalid while absent
    Q_PROPERTY(QDateTime updatedAt READ updatedAtOrInvalid NOTIFY updatedAtChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    // ids of the installed agents, in table order; empty while unknown (see presentKnown)
    Q_PROPERTY(QStringList present READ presentList NOTIFY presentChanged)
    Q_PROPERTY(bool presentKnown READ presentKnown NOTIFY presentChanged)
public:
    struct InstructionTarget {
        QString id;
        QString name;
        QString folder; // relative to home
        QString file;   // relative to folder
        QString icon;
    };
    static const QList<InstructionTarget> &instructionTargets();

    static constexpr QLatin1StringView onKey{"agentGlobalOn"};
    static constexpr QLatin1StringView statusKey{"agentGlobalStatus"};
    static constexpr QLatin1StringView atKey{"agentGlobalAt"};
    static constexpr QLatin1StringView homeBookmarkKey{"homeBookmarkRW"};
    // The read-only grant of the leak scanner, which a read-write grant made here includes:
    // stored with it when missing, so that the Home folder is asked for once.
    static constexpr QLatin1StringView readBookmarkKey{"homeBookmark"};
    // target id → what the connect made around a JSON entry (JsonEdit::Made as text), kept
    // until the disconnect takes it out again.
    static constexpr QLatin1StringView madeKey{"agentGlobalMade"};

    // realHome: where the home dialog starts; configHome: $XDG_CONFIG_HOME; mcpCommand: the
    // cy-mcp path written into every MCP entry.
    AgentGlobal(QString realHome, QString configHome, QString mcpCommand, UserDefaults &defaults, const Clock &clock,
                QObject *parent = nullptr);

    // The home dialog: folders only, hidden files shown, starting in homeDialogFolder().
    static QString homeDialogMessage();
    static QString homeDialogAcceptLabel();
    QString homeDialogFolder() const { return m_realHome; }
    QString mcpCommand() const { return m_mcpCommand; }

    // The home folder from the stored grant; none when none is stored or its folder is gone.
    std::optional<QString> homeBookmarkURL() const;
    // True when no home folder is stored: the screen shows the home dialog before chooseHome.
    Q_INVOKABLE bool needsHomeChoice() const { return !homeBookmarkURL(); }
    // The stored home folder, else the folder the user just chose (stored from now on); none
    // when neither exists.
    std::optional<QString> ensureHomeAccess(const QString &chosenFolder = {});
    // Obtains the home folder (ensureHomeAccess), turns the connection on and connects; true
    // when a folder was obtained, whatever connectAll reported (given in `entered`).
    bool chooseHome(const QStringList &names, const QString &chosenFolder = {}, bool *entered = nullptr);
    // Recomputes which agents are installed.
    Q_INVOKABLE void refresh();
    // Writes the block and the MCP entries into the installed agents' files under `home`, and
    // records every installed agent in `present`. False when the folder could not be entered
    // (nothing written, lastError says so); a file that failed keeps true and its message.
    bool connectAll(const QString &home, const QStringList &names);
    // Takes everything out again (a configuration file goes back to what it held, and is
    // deleted only when the connect made it out of nothing) and turns the
    // connection off, also without a stored home folder. A file it cannot undo (unreadable,
    // not parsed, not ours to write, changed under us) keeps our entry, stays in `written`
    // and is reported in lastError, so that a later disconnect tries it again. False when the
    // home folder could not be reached: the files keep what they hold.
    Q_INVOKABLE bool disconnectAll();
    // The applications `written` covers, each once, for messages.
    Q_INVOKABLE QStringList connectedAppNames() const;

    // Where a target lives under `home` (configuration targets of Claude Desktop: under the
    // config folder), and how it is shown in `written`.
    QString folderPath(const MCPTarget &target, const QString &home) const;
    QString filePath(const MCPTarget &target, const QString &home) const;
    QString displayPath(const MCPTarget &target, const QString &home) const;

    bool isOn() const { return m_isOn; }
    QMap<QString, QString> written() const { return m_written; }
    std::optional<QDateTime> updatedAt() const { return m_updatedAt; }
    QString lastError() const { return m_lastError; }
    std::optional<QSet<QString>> present() const { return m_present; }

    QVariantMap writtenMap() const;
    QDateTime updatedAtOrInvalid() const { return m_updatedAt.value_or(QDateTime()); }
    QStringList presentList() const;
    bool presentKnown() const { return m_present.has_value(); }

    // Lets tests make writes fail (a full disk); the shared instance never sets it.
    void setFileOptions(AtomicFile::Options options) { m_fileOptions = std::move(options); }

Q_SIGNALS:
    void isOnChanged();
    void writtenChanged();
    void updatedAtChanged();
    void lastErrorChanged();
    void presentChanged();

private:
    void setOn(bool on);
    void setWritten(QMap<QString, QString> written);
    void setUpdatedAt(std::optional<QDateTime> at);
    void setLastError(const QString &error);
    void setPresent(std::optional<QSet<QString>> present);
    QString base(const MCPTarget &target, const QString &home) const;
    // The ids of the agents whose folder exists under `home`.
    QSet<QString> installedUnder(const QString &home) const;
    AgentFileEdit::Options editOptions() const;
    // What the connect made in a target's JSON file; remembered, or forgotten (none).
    JsonEdit::Made madeFor(const QString &id) const;
    void rememberMade(const QString &id, const std::optional<JsonEdit::Made> &made);

    QString m_realHome;
    QString m_configHome;
    QString m_mcpCommand;
    UserDefaults &m_defaults;
    const Clock &m_clock;
    AtomicFile::Options m_fileOptions;

    bool m_isOn = false;
    QMap<QString, QString> m_written;
    std::optional<QDateTime> m_updatedAt;
    QString m_lastError;
    std::optional<QSet<QString>> m_present;
};
