#pragma once

#include "Support/Result.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Edits of a JSON configuration (Claude's, Gemini's, Cursor's, …) that touch only one member
// of one object of the top level, `container`.`member` ("mcpServers"."rovudova"): the entry
// goes into the user's text in the layout the file already has (its indentation, its line
// ends, its spacing, the other members where they stand), and comes out again leaving exactly
// the bytes that were there. Every result is parsed again and must be the input with the entry
// put in or taken out; a text whose entry cannot be edited that way is refused and the caller
// leaves the file as it is.
namespace JsonEdit {

// One member of an object, in the order it is written.
using Members = QList<std::pair<QString, QJsonValue>>;

// What an upsert had to make around the entry, for the removal to take exactly that out
// again; the caller keeps it from the connect to the disconnect.
struct Made {
    // The container did not exist: it goes again once the removal leaves it empty.
    bool container = false;
    // The object the entry went into was empty: what stood between its braces.
    std::optional<QString> emptyInside;
    // The file held no JSON at all (nothing, or blanks): its whole text.
    std::optional<QString> blankFile;
    // There was no file: what the removal leaves (nothing) is the caller's to delete. Set by
    // the caller, which knows.
    bool fileMade = false;

    // A compact JSON text, and back (an unreadable text is nothing made).
    QString toText() const;
    static Made fromText(const QString &text);
    friend bool operator==(const Made &, const Made &) = default;
};

struct Upserted {
    QString text;
    // Set only when the entry was put in (not when it was there and replaced or kept).
    std::optional<Made> made;
};

// Puts `entry` (an object of these members) in as container.member, or replaces a member of
// that name whose value differs; a container that is not an object is replaced by one. A text
// that holds exactly this entry comes back unchanged. Errors: the parser's (domain
// "QJsonParseError"), a top level that is not an object (domain `notObjectDomain`, code
// `notObjectCode`, text `notObjectText`), or a text the edit cannot keep (domain "json",
// code 2).
Result<Upserted> upsert(const QString &text, const QString &container, const QString &member, const Members &entry,
                        const QString &notObjectDomain, int notObjectCode, const QString &notObjectText);

// The text without container.member, and without what `made` says the upsert made; unchanged
// when it holds no such member. Errors as upsert's (a top level that is not an object comes
// back unchanged).
Result<QString> remove(const QString &text, const QString &container, const QString &member, const Made &made);

} // namespace JsonEdit
