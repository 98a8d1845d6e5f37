#pragma once

#include "Support/DateText.h"
#include "Watchers/CleanupCatalogue.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CleanupService;
class DiskMonitor;
class LanguageSwitcher;
struct AppServices;

// The cleanup sheet: what the disk cleaner proposes to move to the Trash, read from the cleaner
// at every change, with the sheet's own state (the items whose files are open, the item whose
// move awaits confirmation). Made afresh with each presentation of the sheet.
//
// Moves are the cleaner's tasks: a confirmed item or a single file keeps moving when the
// confirmation and the sheet are gone, and the cleaner's toast tells the outcome.
class CleanupSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("testStateName", "safety.cleanup")
    // A BeChot mood: Worried while the disk is low, else Happy.
    Q_PROPERTY(int mood READ mood NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // A measurement runs over a list already shown.
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY changed)
    // "prompt", "measuring", "list" or "empty".
    Q_PROPERTY(QString content READ content NOTIFY changed)
    // One entry per item, in the cleaner's order: { host (this model), id }. Changes only
    // when the items do, so each card stays while its item does (and can animate).
    Q_PROPERTY(QVariant cards READ cards NOTIFY cardsChanged)
    // Each item's card by id: { id, title, why, countLine, icon, sizeText, recommended, leaks,
    // busy, expanded, trashLabel, moreText, files: [{ host, itemId, index, path, name, folder,
    // date, sizeText, busy }] (at most 12) }. Plain values for scripts (see HACKING.md).
    Q_PROPERTY(QVariant rows READ rows NOTIFY changed)
    // The id of the item whose move awaits confirmation; "" for none.
    Q_PROPERTY(QString confirmItem READ confirmItem NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY confirmChanged)
public:
    // Files listed in an open card; the others are counted under them.
    static constexpr int listedFiles = 12;

    struct Services {
        CleanupService &cleanup;
        // None: no reading (the header shows nothing free and is never worried).
        DiskMonitor *monitor = nullptr;
        // Written "~" at the start of a file's folder.
        QString home;
        // The locale (empty: the interface's) and time zone the file dates are written in.
        QString locale;
        QTimeZone zone = QTimeZone::systemTimeZone();
        // The texts and dates are made again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    explicit CleanupSheetModel(QObject *parent = nullptr);
    CleanupSheetModel(AppServices &services, QObject *parent = nullptr);
    CleanupSheetModel(Services services, QObject *parent = nullptr);

    int mood() const;
    QString subtitle() const;
    bool showsSpinner() const;
    QString content() const;
    QVariant cards() const { return m_cards; }
    QVariant rows() const { return m_rows; }
    QString confirmItem() const { return m_confirm ? m_confirm->id : QString(); }
    QString confirmTitle() const;
    QString confirmMessage() const;
    QSet<QString> expanded() const { return m_expanded; }


    // When the sheet opens: the cleaner measures (it ignores this while measuring or without
    // a grant).
    Q_INVOKABLE void measure();
    // The access prompt's button: the Home dialog, then a measurement only when granted.
    Q_INVOKABLE void grantAccess();
    Q_INVOKABLE void toggleExpanded(const QString &id);
    Q_INVOKABLE void setExpanded(const QString &id, bool open);
    // A card's trash button: asks for confirmation; nothing moves yet.
    Q_INVOKABLE void askTrash(const QString &id);
    // Closes the confirmation, then moves the item's files as listed when it was asked for.
    Q_INVOKABLE void confirmTrash();
    // Closes the confirmation; nothing moves.
    Q_INVOKABLE void cancelTrash();
    Q_INVOKABLE void revealItem(const QString &id);
    Q_INVOKABLE void revealFile(const QString &path);
    // Moves that one file at once, its path as the busy key.
    Q_INVOKABLE void trashFile(const QString &path);

    // What the UI test host reports: content, subtitle, mood, spinner, confirmation, and the
    // items with id, file count, bytes, busy and expanded.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void changed();
    void cardsChanged();
    void confirmChanged();

private:
    void refresh();
    std::optional<CleanupItem> itemWithID(const QString &id) const;

    CleanupService &m_cleanup;
    QPointer<DiskMonitor> m_monitor;
    QString m_home;
    QString m_locale;
    QTimeZone m_zone;
    // Made again at a language switch: a writer keeps the locale it was made with.
    std::unique_ptr<DateText::Writer> m_dates;
    QSet<QString> m_expanded;
    std::optional<CleanupItem> m_confirm;
    QStringList m_cardIDs;
    QVariant m_cards;
    QVariant m_rows;
};
