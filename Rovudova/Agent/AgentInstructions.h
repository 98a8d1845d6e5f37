#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

// The text that tells an AI agent how to use keys without seeing them, and the marked block
// that carries it in the agents' instruction files (CLAUDE.md, AGENTS.md, GEMINI.md). Only key
// names ever go into a file, never a value. Pure functions, safe on any thread.
namespace AgentInstructions {

inline constexpr QLatin1StringView startMarker{"<!-- rovudova:start -->"};
inline constexpr QLatin1StringView endMarker{"<!-- rovudova:end -->"};
// At most this many names are listed; the rest are left out without a mark.
inline constexpr qsizetype maxListedNames = 30;

// A name a shell accepts as a variable: an ASCII letter or "_", then letters, digits or "_".
bool isShellName(const QString &name);

// The instruction text (English, never translated), ending with "Available: " and the names:
// the shell names among `names`, in the given order, at most 30, or "(chưa có)" when none.
// Other names are left out: a name with a line feed or a marker in it would otherwise change
// the file around the list.
QString instructions(const QStringList &names);

// The start marker, a line feed, the instruction text, a line feed and the end marker; no
// line feed after the end marker.
QString instructionBlock(const QStringList &names);

// `text` with `block` in place of its block (the first end marker that follows a start
// marker, back to the nearest start marker before it), else with `block` appended after one
// empty line (AgentText::appendLines: the result ends with a line feed when the text did,
// or was empty). In a text with CRLF line ends the block's lines end so too.
QString upsertInstructionBlock(const QString &text, const QString &block);

// `text` without its block: the block's own lines, and the empty line an append put before
// it, go; everything else stays byte for byte, so that removing undoes an upsert exactly. A
// block inside a line of other text loses only its own characters. An empty result means
// the file held nothing but our block (the caller deletes the file then, unless it is a
// link). A text without a block comes back unchanged.
QString removeInstructionBlock(const QString &text);

} // namespace AgentInstructions
