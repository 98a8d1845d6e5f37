/*
 * Keeps the connected folders in memory, writes the instruction block into their files and stores
 * the list in the settings. addProject and rewrite both leave the file work to upsertBlock, which
 * also collects the files it had to skip. They then edit a copy of the list, hand it to setItems,
 * which signals only a real difference, and call save. Failures reach the user through lastError,
 * which addProject clears at its start and rewrite leaves standing.
 */
#include "Agent/AgentProjects.h"

#include "Agent/AgentFileEdit.h"
#include "Agent/AgentInstructions.h"
#include "Support/Clock.h"
#include "Support/FolderBookmark.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString folderGone(const QString &folder)
{
    return Tr::text("Không mở được %@ — thư mục đã chuyển hoặc bị xoá. Kết nối lại.", QFileInfo(folder).fileName());
}

} // namespace

QString AgentFileTexts::unreadable(const QString &displayPath)
{
    return Tr::text("%@ không đọc được dưới dạng văn bản UTF-8 nên được giữ nguyên.", displayPath);
}

QString AgentFileTexts::problem(const QString &displayPath, const Error &error)
{
    // Codes are compared only within AtomicFile's own domain, since the same number in another
    // domain can mean something else. Other errors, and AtomicFile codes not listed here, fall
    // through to their own message.
    if (error.domain == AtomicFile::errorDomain) {
        switch (error.code) {
        case AtomicFile::notText:
            return unreadable(displayPath);
        case AtomicFile::permissionDenied:
            return Tr::text("%@: không có quyền truy cập (permission denied) nên được giữ nguyên.", displayPath);
        case AtomicFile::danglingLink:
            return Tr::text("%@ là liên kết trỏ tới tệp không còn tồn tại (dangling link) nên được giữ nguyên.", displayPath);
        case AtomicFile::changedSinceRead:
            return Tr::text("%@ liên tục bị chương trình khác thay đổi nên được giữ nguyên. Hãy thử lại sau.", displayPath);
        case AtomicFile::notRegularFile:
            return Tr::text("%@ không phải là tệp thông thường nên được giữ nguyên.", displayPath);
        default:
            break;
        }
    }
    return error.message;
}

const QStringList &AgentProjects::instructionFiles()
{
    // GEMINI.md belongs to Gemini's global folder only, never to a project.
    static const QStringList files{QStringLiteral("CLAUDE.md"), QStringLiteral("AGENTS.md")};
    return files;
}

AgentProjects::AgentProjects(UserDefaults &defaults, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
{
    // A missing or undecodable list starts empty; the stored value stays until the next save.
    if (const auto data = m_defaults.dataValue(settingsKey)) {
        if (auto projects = AgentProject::decodeList(*data))
            m_items = std::move(*projects);
        else
            qCWarning(lcAgent) << "the stored project folder list does not decode; starting empty";
    }
}

QString AgentProjects::folderDialogTitle() { return Tr::tr("Chọn thư mục dự án"); }

QString AgentProjects::folderDialogMessage()
{
    return Tr::tr("Rovudova sẽ ghi hướng dẫn (chỉ tên biến, không có key) vào CLAUDE.md / AGENTS.md trong thư mục này.");
}

QString AgentProjects::folderDialogAcceptLabel() { return Tr::tr("Kết nối"); }

Result<QStringList> AgentProjects::upsertBlock(const QString &folder, const QStringList &names, bool onlyIfChanged,
                                               QList<Skipped> *skipped, const AtomicFile::Options &options)
{
    const QString block = AgentInstructions::instructionBlock(names);
    const QDir dir(folder);
    QStringList taken;
    for (const QString &name : instructionFiles()) {
        // Anything at the name counts, a dangling link too: it is reported, never replaced.
        const QFileInfo info(dir.filePath(name));
        // exists() follows a link and answers false when the target is gone, so isSymLink() has to
        // catch that case. With CLAUDE.md a dangling link and no AGENTS.md, only CLAUDE.md is
        // taken and then skipped; without the second test the folder would count as having neither
        // file, and AGENTS.md would be created.
        if (info.exists() || info.isSymLink())
            taken.append(name);
    }
    if (taken.isEmpty())
        taken = instructionFiles();

    AgentFileEdit::Options edit;
    edit.file = options;
    // These files belong to the project and its other users: not secret files.
    edit.file.newFileFollowsUmask = true;
    // addProject passes false so that its result names the files it took even if their text was
    // already right; rewrite passes true so that an empty result can mean nothing changed.
    edit.writeUnchanged = !onlyIfChanged;
    QStringList written;
    for (const QString &name : taken) {
        const QString path = dir.filePath(name);
        const auto outcome = AgentFileEdit::edit(
            path, [&](const QString &text) { return Result<QString>(AgentInstructions::upsertInstructionBlock(text, block)); },
            edit);
        if (!outcome) {
            // An AtomicFile error with a nonzero code concerns this one file, so it is recorded
            // and the loop goes on. Any other error ends the whole call at once, before the
            // remaining file is tried.
            if (outcome.error().domain != AtomicFile::errorDomain || outcome.error().code == 0)
                return outcome.error();
            qCWarning(lcAgent) << "leaving an instruction file alone:" << path << outcome.errorMessage();
            if (skipped)
                skipped->append({path, outcome.error()});
            continue;
        }
        if (*outcome == AgentFileEdit::Outcome::Unchanged)
            continue;
        written.append(name);
    }
    return written;
}

std::optional<AgentProject> AgentProjects::addProject(const QString &folder, const QStringList &names)
{
    if (folder.isEmpty())
        return std::nullopt;
    setLastError({});
    // The bookmark is made before any file is touched, so a folder that can't be remembered for
    // later runs gets no block either.
    const auto bookmark = FolderBookmark::make(folder);
    if (!bookmark) {
        setLastError(folderGone(folder));
        return std::nullopt;
    }
    QList<Skipped> skipped;
    const auto files = upsertBlock(folder, names, false, &skipped, m_fileOptions);
    // Reported before the check for failure: if a later file failed outright, its message replaces
    // the one about a skipped file.
    reportSkipped(skipped);
    if (!files) {
        setLastError(files.errorMessage());
        return std::nullopt;
    }

    const AgentProject project{folder, *bookmark, m_clock.now(), *files};
    QList<AgentProject> items = m_items;
    // Paths are compared as exact text. Connecting a known folder again replaces its entry where
    // it stands, so the order of the list doesn't change.
    const auto same = std::find_if(items.begin(), items.end(), [&](const AgentProject &p) { return p.path == folder; });
    if (same != items.end())
        *same = project;
    else
        items.append(project);
    setItems(std::move(items));
    save();
    return project;
}

Result<bool> AgentProjects::rewrite(const AgentProject &project, const QStringList &names)
{
    // Nothing tracks a moved folder on Linux: a folder that is gone is one to connect again.
    const auto resolved = FolderBookmark::resolve(project.bookmark);
    // This has to come before any writing. The message is set first because the returned error
    // takes its text from m_lastError.
    if (!resolved || resolved->stale) {
        setLastError(folderGone(project.path));
        return Error{m_lastError};
    }
    QList<Skipped> skipped;
    // Files are written at the path the bookmark resolves to, while the list entry is looked up
    // further down by project.path, its identity.
    const auto written = upsertBlock(resolved->path, names, true, &skipped, m_fileOptions);
    reportSkipped(skipped);
    if (!written) {
        setLastError(written.errorMessage());
        return written.error();
    }
    // A file left behind with an old block is not "up to date"; with another file written,
    // the rewrite did happen and lastError names the one left.
    if (written->isEmpty() && !skipped.isEmpty())
        return Error{m_lastError, skipped.constLast().error.domain, skipped.constLast().error.code};

    QList<AgentProject> items = m_items;
    // The caller's project is a copy and may no longer be in the list. Its files have been written
    // by then, so the answer still tells whether one changed, but no entry is added for it.
    const auto element = std::find_if(items.begin(), items.end(), [&](const AgentProject &p) { return p.path == project.path; });
    if (element == items.end())
        return !written->isEmpty();
    // The date and file names move only when something was written. Otherwise the copy equals
    // m_items, setItems emits nothing, and only save() has an effect.
    if (!written->isEmpty()) {
        element->updatedAt = m_clock.now();
        element->files = *written;
    }
    setItems(std::move(items));
    save();
    return !written->isEmpty();
}

void AgentProjects::remove(const AgentProject &project)
{
    QList<AgentProject> items = m_items;
    items.removeIf([&](const AgentProject &p) { return p.path == project.path; });
    setItems(std::move(items));
    save();
}

void AgentProjects::save()
{
    // A failed store is logged and not put into lastError; the list in memory stays as it is, and
    // the next save tries again with all of it.
    if (!m_defaults.setValue(settingsKey, AgentProject::encodeList(m_items)))
        qCWarning(lcAgent) << "cannot store the project folder list:" << m_defaults.lastError();
}

void AgentProjects::setItems(QList<AgentProject> items)
{
    // Callers change a copy and pass it in for the sake of this comparison: had they edited
    // m_items directly, the two would be equal and no signal would go out. The signal follows the
    // assignment, so a slot that reads items() sees the new list.
    if (items == m_items)
        return;
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void AgentProjects::setLastError(const QString &error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void AgentProjects::reportSkipped(const QList<Skipped> &skipped)
{
    // lastError holds one message, so the last skipped file wins: with both files skipped it names
    // AGENTS.md. An empty list leaves an earlier message alone.
    if (!skipped.isEmpty())
        setLastError(AgentFileTexts::problem(QDir::toNativeSeparators(skipped.constLast().path), skipped.constLast().error));
}
