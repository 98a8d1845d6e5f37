/*
 * Puts an instruction block or an MCP entry into the files of the agents found under a granted
 * home folder, and takes them out again. chooseHome obtains the folder and calls connectAll, which
 * edits the files through AgentFileEdit and stores the result in the settings, from where the
 * constructor loads it at the next start. m_written ties the two directions together:
 * disconnectAll edits only the targets listed there. A file that fails is reported through the
 * last error and does not stop the loop over the others.
 */
#include "Agent/AgentGlobal.h"

#include "Agent/AgentFileEdit.h"
#include "Agent/AgentInstructions.h"
#include "Agent/AgentProjects.h"
#include "Support/Clock.h"
#include "Support/FolderBookmark.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString join(const QString &folder, const QString &relative) { return folder + QLatin1Char('/') + relative; }

bool isDirectory(const QString &path) { return QFileInfo(path).isDir(); }

// Without a sandbox there is no access to start: the granted folder must still be there and
// be a folder we may enter.
bool canEnter(const QString &folder)
{
    // On a folder the executable bit is the right to enter it, so one that exists but is closed to
    // us counts as unreachable.
    const QFileInfo info(folder);
    return info.isDir() && info.isExecutable();
}

} // namespace

// The order here is the order in which files are edited and ids and names are listed. The ids are
// also keys in m_written and in the stored status, shared with those of MCPTarget::all(): an id
// used in both tables would overwrite its entry, and a renamed one would no longer match a status
// stored earlier.
const QList<AgentGlobal::InstructionTarget> &AgentGlobal::instructionTargets()
{
    static const QList<InstructionTarget> targets{
        {QStringLiteral("claude"), QStringLiteral("Claude Code"), QStringLiteral(".claude"), QStringLiteral("CLAUDE.md"),
         QStringLiteral("sparkle")},
        {QStringLiteral("codex"), QStringLiteral("Codex"), QStringLiteral(".codex"), QStringLiteral("AGENTS.md"),
         QStringLiteral("terminal")},
        {QStringLiteral("gemini"), QStringLiteral("Gemini CLI"), QStringLiteral(".gemini"), QStringLiteral("GEMINI.md"),
         QStringLiteral("diamond")},
    };
    return targets;
}

AgentGlobal::AgentGlobal(QString realHome, QString configHome, QString mcpCommand, UserDefaults &defaults,
                         const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_realHome(std::move(realHome))
    , m_configHome(std::move(configHome))
    , m_mcpCommand(std::move(mcpCommand))
    , m_defaults(defaults)
    , m_clock(clock)
{
    // The members are set directly, without the setters, so loading emits no signal. m_present
    // stays unset until refresh or connectAll has looked at the folders.
    m_isOn = m_defaults.boolOrDefault(onKey, false);
    const QVariant status = m_defaults.value(statusKey);
    if (status.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = status.toMap();
        // The stored map is taken whole or not at all: a single value that is no string leaves
        // m_written empty.
        const bool allTexts = std::all_of(map.cbegin(), map.cend(), [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
        if (allTexts) {
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                m_written.insert(it.key(), it.value().toString());
        }
    }
    m_updatedAt = m_defaults.dateValue(atKey);
}

QString AgentGlobal::homeDialogMessage()
{
    return Tr::tr("Chọn thư mục Home để Rovudova ghi hướng dẫn (chỉ tên biến, không có key) vào tệp toàn cục của Claude Code, Codex, Gemini CLI.");
}

QString AgentGlobal::homeDialogAcceptLabel() { return Tr::tr("Cho phép"); }

std::optional<QString> AgentGlobal::homeBookmarkURL() const
{
    // A grant whose folder is gone resolves to nothing, so a connect asks for the folder again
    // and a refresh skips the global files.
    return FolderBookmark::existingFolder(m_defaults.dataValue(homeBookmarkKey));
}

std::optional<QString> AgentGlobal::ensureHomeAccess(const QString &chosenFolder)
{
    // A stored grant wins: while its folder exists, chosenFolder is ignored.
    if (auto stored = homeBookmarkURL())
        return stored;
    if (chosenFolder.isEmpty())
        return std::nullopt;
    // The folder is not checked to be the home folder: every path is taken relative to it.
    const auto bookmark = FolderBookmark::make(chosenFolder);
    // A folder whose grant cannot be stored is refused, because refresh and disconnectAll find the
    // home folder only through the stored bookmark.
    if (!bookmark || !m_defaults.setValue(homeBookmarkKey, *bookmark))
        return std::nullopt;
    // A read grant that still resolves is kept, even when it names another folder. Failing to
    // store this one does not undo the grant made above.
    if (!FolderBookmark::existingFolder(m_defaults.dataValue(readBookmarkKey)))
        m_defaults.setValue(readBookmarkKey, *bookmark);
    return QDir::cleanPath(chosenFolder);
}

bool AgentGlobal::chooseHome(const QStringList &names, const QString &chosenFolder, bool *entered)
{
    const auto home = ensureHomeAccess(chosenFolder);
    if (!home)
        return false;
    // The connection is switched on and stored before the files are tried, and stays on when
    // connectAll returns false. isOn therefore says nothing about whether a file was written.
    setOn(true);
    m_defaults.setValue(onKey, true);
    const bool done = connectAll(*home, names);
    if (entered)
        *entered = done;
    return true;
}

QSet<QString> AgentGlobal::installedUnder(const QString &home) const
{
    QSet<QString> found;
    for (const InstructionTarget &target : instructionTargets()) {
        if (isDirectory(join(home, target.folder)))
            found.insert(target.id);
    }
    for (const MCPTarget &target : MCPTarget::all()) {
        if (isDirectory(folderPath(target, home)))
            found.insert(target.id);
    }
    return found;
}

void AgentGlobal::refresh()
{
    const auto home = homeBookmarkURL();
    if (!home || !canEnter(*home)) {
        // Unset, not an empty set: presentKnown tells "could not look" from "looked and found
        // none".
        setPresent(std::nullopt);
        return;
    }
    setPresent(installedUnder(*home));
}

bool AgentGlobal::connectAll(const QString &home, const QStringList &names)
{
    if (!canEnter(home)) {
        setLastError(Tr::tr("Không có quyền ghi vào thư mục Home."));
        return false;
    }
    // Cleared before the loops, so that a message left afterwards comes from this run. When
    // several files fail, the last one's message stays.
    setLastError({});
    const QString block = AgentInstructions::instructionBlock(names);
    // Collected apart from m_written and handed over in one step, so that writtenChanged is
    // emitted at most once for a connect.
    QMap<QString, QString> newWritten;
    bool changed = false;

    for (const InstructionTarget &target : instructionTargets()) {
        // An agent that is not installed gets no folder of ours.
        const QString folder = join(home, target.folder);
        if (!isDirectory(folder))
            continue;
        const QString path = join(folder, target.file);
        const QString display = QStringLiteral("~/") + target.folder + QLatin1Char('/') + target.file;
        const auto outcome = AgentFileEdit::edit(
            path, [&](const QString &text) { return Result<QString>(AgentInstructions::upsertInstructionBlock(text, block)); },
            editOptions());
        if (!outcome) {
            setLastError(AgentFileTexts::problem(display, outcome.error()));
            continue;
        }
        // A file that needed no change is listed too, since it already holds the block; changed
        // only decides about the date at the end.
        changed = changed || *outcome != AgentFileEdit::Outcome::Unchanged;
        newWritten.insert(target.id, display);
    }

    for (const MCPTarget &target : MCPTarget::all()) {
        if (!isDirectory(folderPath(target, home)))
            continue;
        const QString display = displayPath(target, home);
        AgentFileEdit::Options options = editOptions();
        // filePath joins target.file to the base folder, not to target.folder, so the folder that
        // holds the file can be missing although the check above passed.
        options.makeFolder = true;
        std::optional<JsonEdit::Made> made;
        const QString path = filePath(target, home);
        // Looked up before the edit, because after a successful write the file is there in either
        // case.
        const bool existed = QFileInfo::exists(path);
        const auto outcome = AgentFileEdit::edit(
            path,
            [&](const QString &text) -> Result<QString> {
                // A TOML target leaves made unset, so nothing is remembered for it.
                if (target.format == MCPTarget::Format::Toml)
                    return MCPTarget::upsertTOML(text, m_mcpCommand);
                Result<JsonEdit::Upserted> upserted = MCPTarget::upsertJSON(text, m_mcpCommand, target.typeField);
                if (!upserted)
                    return upserted.error();
                // Assigned anew on each run of the transform: if another program saves in between,
                // the record describes the text of the last run and not that of a dropped one.
                made = upserted->made;
                if (made)
                    made->fileMade = !existed;
                return upserted->text;
            },
            options);
        if (!outcome) {
            setLastError(target.name + QStringLiteral(": ") + AgentFileTexts::problem(display, outcome.error()));
            continue;
        }
        // Only the connect that put the entry in knows what it made; a later one leaves that be.
        if (made)
            rememberMade(target.id, made);
        changed = changed || *outcome != AgentFileEdit::Outcome::Unchanged;
        newWritten.insert(target.id, display);
    }

    // This must come before the status is stored, because writtenMap reads m_written.
    setWritten(newWritten);
    // Every installed agent, also one whose file could not be written.
    setPresent(installedUnder(home));
    m_defaults.setValue(statusKey, writtenMap());
    // When every edit returns Unchanged and a date is known, the date stays as it is; it moves
    // only for a changed file or when there is none yet.
    if (changed || !m_updatedAt) {
        const QDateTime now = m_clock.now();
        setUpdatedAt(now);
        m_defaults.setValue(atKey, now);
    }
    return true;
}

bool AgentGlobal::disconnectAll()
{
    // A file we cannot undo keeps our entry and stays listed, so that the next disconnect
    // tries it again; the connection is off all the same.
    QMap<QString, QString> kept;
    QString problem;
    const auto home = homeBookmarkURL();
    const bool reached = home && canEnter(*home);
    if (reached) {
        AgentFileEdit::Options instructionOptions = editOptions();
        // An instruction file is deleted as soon as the removal leaves it without text, with no
        // record asked for, unlike the configuration files further down.
        instructionOptions.deleteWhenEmpty = true;
        for (const InstructionTarget &target : instructionTargets()) {
            if (!m_written.contains(target.id))
                continue;
            const QString path = join(join(*home, target.folder), target.file);
            const auto outcome = AgentFileEdit::edit(
                path, [](const QString &text) { return Result<QString>(AgentInstructions::removeInstructionBlock(text)); },
                instructionOptions);
            if (!outcome) {
                qCWarning(lcAgent) << "cannot take the block out of" << path << outcome.errorMessage();
                kept.insert(target.id, m_written.value(target.id));
                // Held in a local until both loops are done, so that lastErrorChanged is emitted
                // at most once, with the last failure.
                problem = AgentFileTexts::problem(m_written.value(target.id), outcome.error());
            }
        }
        for (const MCPTarget &target : MCPTarget::all()) {
            if (!m_written.contains(target.id))
                continue;
            const QString path = filePath(target, *home);
            // A configuration file goes back to what it held; only one the connect made out of
            // nothing goes again (an empty file is no JSON its application reads).
            const JsonEdit::Made made = madeFor(target.id);
            AgentFileEdit::Options options = editOptions();
            options.deleteWhenEmpty = made.fileMade;
            const auto outcome = AgentFileEdit::edit(
                path,
                [&](const QString &text) {
                    return target.format == MCPTarget::Format::Toml ? MCPTarget::removeTOML(text)
                                                                    : MCPTarget::removeJSON(text, made);
                },
                options);
            if (!outcome) {
                qCWarning(lcAgent) << "cannot take the MCP entry out of" << path << outcome.errorMessage();
                kept.insert(target.id, m_written.value(target.id));
                problem = target.name + QStringLiteral(": ") + AgentFileTexts::problem(m_written.value(target.id), outcome.error());
            } else {
                // The record is dropped only after the entry is out; after a failure the next
                // disconnect needs it again to restore the file.
                rememberMade(target.id, std::nullopt);
            }
        }
    }
    if (!problem.isEmpty())
        setLastError(problem);
    setOn(false);
    // m_written shrinks to the failed targets before writtenMap is stored below, so the ones to
    // try again survive a restart. With none left the key is removed.
    setWritten(kept);
    setUpdatedAt(std::nullopt);
    m_defaults.setValue(onKey, false);
    if (kept.isEmpty())
        m_defaults.remove(statusKey);
    else
        m_defaults.setValue(statusKey, writtenMap());
    return reached;
}

// Returns a fresh copy for each caller, so deleteWhenEmpty or makeFolder set for one target does
// not carry over to another, while m_fileOptions reaches every edit.
AgentFileEdit::Options AgentGlobal::editOptions() const
{
    AgentFileEdit::Options options;
    options.file = m_fileOptions;
    return options;
}

JsonEdit::Made AgentGlobal::madeFor(const QString &id) const
{
    // A missing map or id is no error: the lookups fall back to empty values, and fromText gets an
    // empty text.
    const QVariant all = m_defaults.value(madeKey);
    return JsonEdit::Made::fromText(all.toMap().value(id).toString());
}

void AgentGlobal::rememberMade(const QString &id, const std::optional<JsonEdit::Made> &made)
{
    // The whole map is read, changed for one id and stored again, so the records of other targets
    // stay. With two ids stored, forgetting one stores the other alone, and forgetting that one as
    // well removes the key. An id that was not there causes no write.
    QVariantMap all = m_defaults.value(madeKey).toMap();
    if (made)
        all.insert(id, made->toText());
    else if (all.remove(id) == 0)
        return;
    if (all.isEmpty())
        m_defaults.remove(madeKey);
    else
        m_defaults.setValue(madeKey, all);
}

QStringList AgentGlobal::connectedAppNames() const
{
    QStringList names;
    for (const InstructionTarget &target : instructionTargets()) {
        if (m_written.contains(target.id))
            names.append(target.name);
    }
    for (const MCPTarget &target : MCPTarget::all()) {
        // One application can stand in both tables under different ids, so the name is compared
        // here and not the id.
        if (m_written.contains(target.id) && !names.contains(target.name))
            names.append(target.name);
    }
    return names;
}

QString AgentGlobal::base(const MCPTarget &target, const QString &home) const
{
    // A target with the Config base ignores home, so its path stays the same whichever folder the
    // user granted.
    return target.base == MCPTarget::Base::Config ? m_configHome : home;
}

QString AgentGlobal::folderPath(const MCPTarget &target, const QString &home) const
{
    return join(base(target, home), target.folder);
}

QString AgentGlobal::filePath(const MCPTarget &target, const QString &home) const
{
    return join(base(target, home), target.file);
}

QString AgentGlobal::displayPath(const MCPTarget &target, const QString &home) const
{
    const QString path = QDir::cleanPath(filePath(target, home));
    // The slash at the end keeps a sibling folder from matching. With home /home/an, the file
    // /home/an/.x/y.json is shown as ~/.x/y.json, while /home/anna/y.json keeps its full path.
    // Cleaning both sides first keeps a trailing slash in home from spoiling the match.
    const QString prefix = QDir::cleanPath(home) + QLatin1Char('/');
    if (path.startsWith(prefix))
        return QStringLiteral("~/") + path.mid(prefix.size());
    return path;
}

QVariantMap AgentGlobal::writtenMap() const
{
    QVariantMap map;
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QStringList AgentGlobal::presentList() const
{
    QStringList ids;
    if (!m_present)
        return ids;
    // The set has no order of its own, so the tables are walked to give the list a stable one.
    for (const InstructionTarget &target : instructionTargets()) {
        if (m_present->contains(target.id))
            ids.append(target.id);
    }
    for (const MCPTarget &target : MCPTarget::all()) {
        if (m_present->contains(target.id))
            ids.append(target.id);
    }
    return ids;
}

// Like the setters below, it emits only on a real change and leaves the settings alone; callers
// store the value themselves.
void AgentGlobal::setOn(bool on)
{
    if (on == m_isOn)
        return;
    m_isOn = on;
    Q_EMIT isOnChanged();
}

void AgentGlobal::setWritten(QMap<QString, QString> written)
{
    if (written == m_written)
        return;
    m_written = std::move(written);
    Q_EMIT writtenChanged();
}

void AgentGlobal::setUpdatedAt(std::optional<QDateTime> at)
{
    if (at == m_updatedAt)
        return;
    m_updatedAt = std::move(at);
    Q_EMIT updatedAtChanged();
}

void AgentGlobal::setLastError(const QString &error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void AgentGlobal::setPresent(std::optional<QSet<QString>> present)
{
    // An unset optional and an empty set compare as different, so going from unknown to none
    // installed is still signalled.
    if (present == m_present)
        return;
    m_present = std::move(present);
    Q_EMIT presentChanged();
}
