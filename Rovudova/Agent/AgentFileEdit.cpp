/*
 * Runs one file through rounds of read, transform and save, handing the snapshot from the read to
 * the write or delete as the expected state. Only the changedSinceRead code starts another round;
 * an error from the read, the decoding, the transform or the folder creation ends the call at
 * once. The transform can therefore run several times, each time on fresh text.
 */
#include "Agent/AgentFileEdit.h"

#include "Support/Localization.h"
#include "Support/Logging.h"

#include <QDir>
#include <QFileInfo>

namespace AgentFileEdit {

Result<Outcome> edit(const QString &path, const Transform &transform, const Options &options)
{
    Error last;
    // A count of zero or less still gives one round, so last holds a real error whenever the loop
    // runs out.
    for (int attempt = 0; attempt < std::max(1, options.attempts); ++attempt) {
        const auto snapshot = AtomicFile::read(path);
        if (!snapshot)
            return snapshot.error();
        const auto text = AtomicFile::decode(*snapshot);
        if (!text)
            return text.error();
        const auto next = transform(*text);
        if (!next)
            return next.error();

        AtomicFile::Options file = options.file;
        file.expected = *snapshot;
        file.respectReadOnly = true;
        Result<void> done;
        Outcome outcome = Outcome::Written;
        if (options.deleteWhenEmpty && next->isEmpty() && snapshot->exists && !QFileInfo(path).isSymLink()) {
            done = AtomicFile::remove(path, file);
            outcome = Outcome::Deleted;
        } else if (*next == *text && !options.writeUnchanged) {
            return Outcome::Unchanged;
        } else {
            const QString folder = QFileInfo(snapshot->path).absolutePath();
            if (options.makeFolder && !QDir().mkpath(folder))
                return Error{Tr::text("Không tạo được thư mục %@", QDir::toNativeSeparators(folder))};
            done = AtomicFile::write(path, next->toUtf8(), file);
        }
        if (done)
            return outcome;
        if (done.error().code != AtomicFile::changedSinceRead)
            return done.error();
        qCInfo(lcAgent) << "changed while we edited it, reading it again:" << path;
        last = done.error();
    }
    return last;
}

} // namespace AgentFileEdit
