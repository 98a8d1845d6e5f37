#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One place where an AI agent or a shell keeps its history, searched by the leak scanner.
struct ScanSource {
    // Stable identifier: the key of the scanner's source states, found sources and skips.
    QString id;
    // Display name; also the source named in everything found in it.
    QString name;
    // Files or folders relative to the Home folder (no leading slash), searched in this order.
    QStringList paths;
    // Symbol of the source's chip.
    QString icon;

    bool operator==(const ScanSource &) const = default;

    // The name the screens show: shorter for the two sources that stand for two programs
    // each. Never translated.
    QString shortName() const;

    // The eight sources in scanning order, for this user (see table()).
    static const QList<ScanSource> &all();

    // The sources for a home folder and the XDG config folder. What desktop applications keep
    // in the config folder (Claude Desktop, Cursor, VS Code) is written relative to the home
    // folder: under the config folder when that lies inside home, else under ".config".
    static QList<ScanSource> table(const QString &home, const QString &configHome);

    // The source with this id; null when there is none.
    static const ScanSource *find(const QString &id);
};
