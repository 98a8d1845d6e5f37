#pragma once

#include "Support/AtomicFile.h"
#include "Support/Result.h"

#include <QString>

#include <functional>

// One edit of a file that belongs to the user or to another program: read it, transform the
// text, write the result back only while the file is still the one read. A file changed in
// between (another program's save) is read and transformed again, a few times, before the
// edit gives up; a file we may not write is left alone; links are followed, never replaced
// or deleted. Every failure leaves the file as it was and says why (AtomicFile's codes).
namespace AgentFileEdit {

enum class Outcome { Unchanged, Written, Deleted };

struct Options {
    AtomicFile::Options file;
    // Write the result also when it equals the text read.
    bool writeUnchanged = false;
    // An empty result deletes the file (a link keeps pointing to a file made empty).
    bool deleteWhenEmpty = false;
    // Create the file's folder when it is missing.
    bool makeFolder = false;
    int attempts = 4;
};

using Transform = std::function<Result<QString>(const QString &text)>;

Result<Outcome> edit(const QString &path, const Transform &transform, const Options &options);

} // namespace AgentFileEdit
