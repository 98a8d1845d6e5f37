/*
 * Walks a fixed set of folders under a home folder and adds up what their files take on disk, one
 * item per cleanup target. build() starts from the empty items, lets the folder walk and the check
 * of leaked locations feed files into them, and sorts each item's files at the end. Items are
 * looked up by id, so an id used in build() has to match one in emptyItems(). shown() and
 * without() work on a list already built and do not touch the disk. Nothing is remembered between
 * calls.
 */
#include "Watchers/CleanupCatalogue.h"

#include "Support/Localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanupCatalogue {

namespace {

// Stands in for the date of a file whose stat failed; it lies before any ordinary file time.
QDateTime distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

qint64 modifiedMSecs(const struct stat &info)
{
    // The division drops the part below a millisecond: 5 s and 1,999,999 ns give 5001. Times
    // before 1970 come out right too, as the nanoseconds count forward: -1 s and 500,000,000 ns
    // give -500.
    return qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1'000'000;
}

// What a walk or a single file adds: the stat of the entry itself, never of a link's target.
void append(QList<CleanupItem> &items, const QString &id, const QString &path, const struct stat *info)
{
    // The first item with the id gets the file; an id without an item drops it silently.
    const auto item = std::find_if(items.begin(), items.end(), [&](const CleanupItem &i) { return i.id == id; });
    if (item == items.end())
        return;
    // These values stay when there is no stat, so the file is still listed but leaves the total as
    // it was.
    CleanupFile file{QUrl::fromLocalFile(path), 0, distantPast()};
    if (info) {
        // st_blocks counts units of 512 bytes whatever the file system's own block size: a
        // 100-byte file that occupies 8 of them counts as 4096.
        file.bytes = qint64(info->st_blocks) * 512;
        file.modified = QDateTime::fromMSecsSinceEpoch(modifiedMSecs(*info), Qt::UTC);
    }
    item->bytes += file.bytes;
    item->files.append(std::move(file));
}

bool hasExtension(const char *name, const QByteArray &suffix)
{
    // The suffix carries its dot. For "a.jsonl" and ".jsonl" the lengths are 7 and 6, and the last
    // 6 bytes are compared.
    const size_t length = std::strlen(name);
    const auto size = size_t(suffix.size());
    // A name that is only the extension (".jsonl") is a hidden file without one.
    return length > size && std::memcmp(name + length - size, suffix.constData(), size) == 0;
}

void sortLargestFirst(QList<CleanupFile> &files)
{
    std::stable_sort(files.begin(), files.end(), [](const CleanupFile &a, const CleanupFile &b) { return a.bytes > b.bytes; });
}

} // namespace

QList<CleanupItem> emptyItems()
{
    // The values follow the member order of CleanupItem: after the root come the empty file list,
    // the total of 0 and the recommended flag.
    return {
        {QStringLiteral("ag-recordings"), Tr::tr("Bản ghi trình duyệt Antigravity"),
         QStringLiteral("~/.gemini/antigravity/browser_recordings"),
         Tr::tr("Ảnh chụp & video khi agent tự điều khiển trình duyệt. Chỉ để xem lại, xoá không ảnh hưởng gì."),
         QStringLiteral("video.fill"), QStringLiteral(".gemini/antigravity/browser_recordings"), {}, 0, true},
        {QStringLiteral("claude-old"), Tr::tr("Lịch sử Claude Code cũ hơn 30 ngày"),
         QStringLiteral("~/.claude/projects/**/*.jsonl"),
         Tr::tr("Transcript các phiên đã xong. Xoá thì không `claude --resume` lại được phiên đó. Thường chứa key từng dán vào chat."),
         QStringLiteral("sparkles"), QStringLiteral(".claude/projects"), {}, 0, true},
        {QStringLiteral("codex-old"), Tr::tr("Phiên Codex cũ hơn 30 ngày"), QStringLiteral("~/.codex/sessions"),
         Tr::tr("Lịch sử phiên Codex đã xong. Xoá thì không resume lại được phiên đó."),
         QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral(".codex/sessions"), {}, 0, true},
        {QStringLiteral("ag-old"), Tr::tr("Hội thoại Antigravity cũ hơn 30 ngày"),
         QStringLiteral("~/.gemini/antigravity/conversations · brain"),
         Tr::tr("Hội thoại và bộ nhớ của agent Antigravity. Xoá thì mất ngữ cảnh các cuộc trò chuyện cũ."),
         QStringLiteral("diamond"), QStringLiteral(".gemini/antigravity"), {}, 0, false},
        // The editors keep their caches in their configuration folders here.
        {QStringLiteral("editor-cache"), Tr::tr("Cache của Cursor / VS Code"),
         QStringLiteral("~/.config/{Cursor,Code}/Cache…"),
         Tr::tr("Bộ nhớ đệm, editor tự tạo lại khi cần. Nên thoát editor trước khi dọn."),
         QStringLiteral("internaldrive"), QStringLiteral(".config"), {}, 0, true},
        {QStringLiteral("leaks"), Tr::tr("Tệp còn chứa key bị lộ"), Tr::tr("Từ kết quả quét"),
         Tr::tr("Xoá dấu vết key khỏi lịch sử agent. Vẫn phải rotate key — xoá tệp không thu hồi được key đã lộ."),
         QStringLiteral("exclamationmark.shield.fill"), QStringLiteral(".claude/projects"), {}, 0, false},
    };
}

void addFile(QList<CleanupItem> &items, const QString &id, const QString &path)
{
    struct stat info {};
    // A failed lstat does not keep the file out; it is added with 0 bytes.
    const bool read = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    append(items, id, path, read ? &info : nullptr);
}

void collectFiles(QList<CleanupItem> &items, const QString &id, const QString &folder,
                  const std::optional<QString> &extension, const std::optional<QDateTime> &cutoff)
{
    // "jsonl" becomes ".jsonl". Without an extension the suffix is empty, which switches the name
    // test below off.
    const QByteArray suffix = extension ? QByteArray('.' + QFile::encodeName(*extension)) : QByteArray();
    // Without a cutoff every date passes.
    const qint64 cutoffMSecs = cutoff ? cutoff->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    // Folders still to read; one folder is open at a time, however deep the tree.
    std::vector<QByteArray> pending{QFile::encodeName(QDir::cleanPath(folder))};
    std::vector<QByteArray> names;
    while (!pending.empty()) {
        // Moved out first, because pop_back destroys the element.
        const QByteArray path = std::move(pending.back());
        pending.pop_back();
        // O_NOFOLLOW: a folder that became a link since it was listed is not entered.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Covers a missing folder, one that may not be read, and a path that is no folder.
        if (fd < 0)
            continue;
        // On success the stream owns the descriptor and closedir releases both; on failure the
        // descriptor still has to be closed here.
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        names.clear();
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            // Entering "." would repeat the same folder without end and ".." would climb out of
            // the tree. Other names with a leading dot are kept.
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            // Copied, since the next readdir may overwrite the entry.
            names.emplace_back(name);
        }
        // Name order within a folder: the same tree is always listed the same way.
        std::sort(names.begin(), names.end());
        std::vector<QByteArray> folders;
        for (const QByteArray &name : names) {
            struct stat info {};
            // Looked up relative to the open folder, so renaming or replacing that folder during
            // the walk cannot redirect the lookup. An entry that has vanished is skipped.
            if (::fstatat(::dirfd(dir), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            QByteArray child = path + '/' + name;
            // Folders are taken before the name and age tests, so a recently changed folder is
            // still searched for old files.
            if (S_ISDIR(info.st_mode)) {
                folders.push_back(std::move(child));
                continue;
            }
            // Drops links, sockets, pipes and devices.
            if (!S_ISREG(info.st_mode))
                continue;
            if (!suffix.isEmpty() && !hasExtension(name.constData(), suffix))
                continue;
            // A file modified exactly at the cutoff still counts as old.
            if (modifiedMSecs(info) > cutoffMSecs)
                continue;
            append(items, id, QFile::decodeName(child), &info);
        }
        ::closedir(dir);
        // Taken from the back: the first subfolder is read next, as a depth-first walk would.
        pending.insert(pending.end(), std::make_move_iterator(folders.rbegin()), std::make_move_iterator(folders.rend()));
    }
}

std::optional<QString> leakedFile(const QString &home, const QString &location)
{
    // A NUL would end the C string given to lstat, so another path than the returned one would be
    // checked.
    if (!location.startsWith(QLatin1String("~/")) || location.contains(QChar(0)))
        return std::nullopt;
    const QString relative = location.mid(2);
    // Whole components are compared: "a/../b" is refused, while a file named "a..b" passes.
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QLatin1String("..")))
        return std::nullopt;
    const QString path = QDir::cleanPath(home + QLatin1Char('/') + relative);
    struct stat info {};
    // The entry itself must be a regular file: a link in its place could name anything.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Its folder, links resolved, must lie inside the granted folder, links resolved.
    const QString realHome = QFileInfo(home).canonicalFilePath();
    // Resolving the parent is enough, as the entry itself was just found to be no link. A path
    // that does not resolve comes back empty.
    const QString realFolder = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    if (realHome.isEmpty() || realFolder.isEmpty())
        return std::nullopt;
    // The added slash keeps "/home/ab" from passing as inside "/home/a". The root folder already
    // ends in one, and "//" would match nothing.
    if (realFolder != realHome && !realFolder.startsWith(realHome == QLatin1String("/") ? realHome : realHome + QLatin1Char('/')))
        return std::nullopt;
    // The path is returned with its links unresolved, so it stays under `home` as the caller
    // spelled it.
    return path;
}

QList<CleanupItem> build(const QString &home, const QSet<QString> &leakedLocations, const QDateTime &now)
{
    const QDateTime cutoff = now.addSecs(-ageSeconds);
    const auto under = [&home](const char *relative) { return home + QLatin1Char('/') + QLatin1String(relative); };
    QList<CleanupItem> items = emptyItems();
    // No extension and no cutoff: recordings count whatever their type or age.
    collectFiles(items, QStringLiteral("ag-recordings"), under(".gemini/antigravity/browser_recordings"));
    collectFiles(items, QStringLiteral("claude-old"), under(".claude/projects"), QStringLiteral("jsonl"), cutoff);
    collectFiles(items, QStringLiteral("codex-old"), under(".codex/sessions"), std::nullopt, cutoff);
    // This walk and the next feed the same item, whose total covers both folders.
    collectFiles(items, QStringLiteral("ag-old"), under(".gemini/antigravity/conversations"), std::nullopt, cutoff);
    collectFiles(items, QStringLiteral("ag-old"), under(".gemini/antigravity/brain"), std::nullopt, cutoff);
    for (const char *application : {"Cursor", "Code"}) {
        for (const char *cache : {"CachedData", "Cache", "GPUCache", "Code Cache", "CachedExtensionVSIXs"}) {
            // Only the part after the home folder is a pattern, so a "%1" in the home path is left
            // alone. One result is "/.config/Code/GPUCache" below it.
            collectFiles(items, QStringLiteral("editor-cache"),
                         home + QStringLiteral("/.config/%1/%2").arg(QLatin1String(application), QLatin1String(cache)));
        }
    }
    // A set has no dependable order; sorting makes files of equal size come out the same way each
    // time.
    QStringList locations(leakedLocations.cbegin(), leakedLocations.cend());
    locations.sort();
    for (const QString &location : std::as_const(locations)) {
        if (const std::optional<QString> file = leakedFile(home, location))
            addFile(items, QStringLiteral("leaks"), *file);
    }
    for (CleanupItem &item : items)
        sortLargestFirst(item.files);
    return items;
}

QList<CleanupItem> shown(QList<CleanupItem> items)
{
    // Goes by the total, so an item whose files all occupy 0 bytes is hidden as well.
    items.removeIf([](const CleanupItem &item) { return item.bytes <= 0; });
    std::stable_sort(items.begin(), items.end(), [](const CleanupItem &a, const CleanupItem &b) { return a.bytes > b.bytes; });
    return items;
}

QList<CleanupItem> without(QList<CleanupItem> items, const QSet<QString> &paths)
{
    for (CleanupItem &item : items) {
        item.files.removeIf([&paths](const CleanupFile &file) { return paths.contains(file.path()); });
        // Counted afresh from the files that remain. A path listed under two items leaves both,
        // and both totals follow.
        item.bytes = 0;
        for (const CleanupFile &file : std::as_const(item.files))
            item.bytes += file.bytes;
    }
    // Unlike shown(), this goes by the file list: an item left with files of 0 bytes stays.
    items.removeIf([](const CleanupItem &item) { return item.files.isEmpty(); });
    return items;
}

} // namespace CleanupCatalogue
