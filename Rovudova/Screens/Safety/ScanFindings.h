#pragma once

#include "Scanner/ScanSource.h"
#include "Scanner/ScanTypes.h"
#include "Vault/SecretSuggestion.h"

#include <QString>

// The wording of what a scan found, shared by the unsaved-key list, the findings sheet of a
// source and the scan history: pure rules over values, looked up in the chosen language at
// each call.
namespace ScanFindings {

// "< 1 giây", "<n> giây", "<m> phút <s> giây": the seconds with their fraction cut off.
QString scanDurationText(double seconds);

// The outcome badge of a history row: the exposed findings first, then the unsaved ones,
// then a stopped run, else clean. `tone` is "exposed", "unsaved", "stopped" or "clean".
struct Badge {
    QString text;
    QString tone;
    bool operator==(const Badge &) const = default;
};
Badge recordBadge(const ScanRecord &record);

// How one source fared in a record: "clean" ("Sạch", with the file count from 1), "found",
// "skipped", and "Chưa cài" without a symbol for any other state. `tone` is "accent",
// "danger" or "muted".
struct Status {
    QString text;
    QString symbol;
    QString tone;
    bool operator==(const Status &) const = default;
};
Status sourceStatus(const ScanRecord::SourceResult &source);

// A recorded source text belongs to `source` when it is its name or its short name, exactly.
bool matchesSource(const ScanSource &source, const QString &recorded);

// The path of a finding's location: a leading "~" (the first character only) becomes `home`.
QString revealPath(const QString &location, const QString &home);

// The line under a suggestion's title: where it came from (a downloaded file by its name only).
QString originText(const SecretSuggestion::Origin &origin);
// The title of a detected key: its provider's name, else its kind's label.
QString detectionTitle(const Detection &detection);
// The small tile's letter: the title's first character, case unchanged.
QString tileLetter(const Detection &detection);
// The symbol of an unknown key's kind in the findings sheet.
QString kindSymbol(SecretKind kind);

// "Thủ công" or "Tự động".
QString modeText(bool manual);
// "<files> tệp · <size> · <duration>".
QString recordLine(const ScanRecord &record);

} // namespace ScanFindings
