#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>

// Overwrites a typed secret where it lies before its memory goes back to the allocator. The
// buffer is overwritten in place even when it is shared, so that no holder of the same text
// (a widget that gave it out, a queued copy) keeps it; a text that lives in the program's
// read-only data (a literal) is only let go.
namespace SecretText {

inline void wipe(QString &text)
{
    if (text.data_ptr().d_ptr() && !text.isEmpty())
        explicit_bzero(const_cast<char16_t *>(text.data_ptr().data()), size_t(text.size()) * sizeof(char16_t));
    text = QString();
}

inline void wipe(QByteArray &bytes)
{
    if (bytes.data_ptr().d_ptr() && !bytes.isEmpty())
        explicit_bzero(const_cast<char *>(bytes.data_ptr().data()), size_t(bytes.size()));
    bytes = QByteArray();
}

} // namespace SecretText
