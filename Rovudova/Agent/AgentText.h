#pragma once

#include <QString>
#include <QStringView>

// Line-level edits of the user's text files that put our own lines in and take exactly those
// out again: connecting and then disconnecting gives the user's bytes back, whatever their
// line ends, blank lines and final line feed.
namespace AgentText {

// The length of the line end that ends `text` ("\r\n" or "\n"), 0 when it ends otherwise.
qsizetype trailingLineEnd(QStringView text);
// The length of the line end that starts `text`, 0 when none does.
qsizetype leadingLineEnd(QStringView text);
// The line end the text uses (that of its first line), "\n" when it has none.
QString lineEnd(QStringView text);
// `lines` with every "\n" turned into `eol`.
QString withLineEnds(const QString &lines, const QString &eol);

// `ours` (whole lines, each ended by a line end) appended after the user's text: after one
// empty line, and ending with a line end only when the user's text did, so that cutLines
// can tell the two apart.
QString appendLines(const QString &text, const QString &ours);

// The text without [start, end), whole lines of ours (end just past their last line end, or
// the end of the text), and without the empty line appendLines put before them.
QString cutLines(const QString &text, qsizetype start, qsizetype end);

} // namespace AgentText
