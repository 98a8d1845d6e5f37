#pragma once

#include "Model/Secret.h"
#include "Model/Team.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QTimeZone>

class Clock;

// The orders the vault store keeps its lists in, and the grouping of secrets that share a
// value. Each order tells whether a goes before b; sort with std::stable_sort so that
// elements neither of which goes first keep their places however often the store sorts.

// Favourites first; then the later recency (lastCopiedAt when present, else updatedAt).
bool vaultItemOrder(const Secret &a, const Secret &b);

// The higher health first, computed afresh for each comparison.
bool attentionOrder(const Secret &a, const Secret &b, const QDateTime &now, const QTimeZone &zone);
bool attentionOrder(const Secret &a, const Secret &b, const Clock &clock,
                    const QTimeZone &zone = QTimeZone::systemTimeZone());

// Team names by the locale's case-insensitive collation (accents still count).
bool teamNameOrder(const Team &a, const Team &b, const QString &localeName = QLocale::system().name());

// Secrets that hold the same value (canonical equivalence, whole and untrimmed), each list in
// input order, keyed by the value as its first holder has it. Groups come in no defined order.
QHash<QString, QList<Secret>> groupSecretsByValue(const QList<Secret> &secrets);
