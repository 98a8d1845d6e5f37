#pragma once

#include "Model/Secret.h"
#include "Screens/Vault/VaultFilter.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct AppServices;
struct SecretSuggestion;

// The vault list's state and the rows it shows: the search text, the filter and the vault
// scope (its own state, which starts afresh with every new list), and from the store the keys
// that pass them in the store's order, the attention and suggestion banners and the content
// to show (first-key card, no match, rows). Follows the store's items, teams and suggestions
// at once.
//
// The rows change in place (removals, insertions, moves), so a view keeps its scroll position
// and builds only the rows it shows; each row is the `secret` role, a map of what SecretLook
// shows, read when the view asks. At a change of the store only the rows of the keys that are
// not stored as before are said to have changed, and only their search texts are prepared
// again; the keys as last seen are kept to tell (a copy of the store's list, which shares its
// keys with it).
class VaultListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // A VaultFilter raw value.
    Q_PROPERTY(QString filter READ filterName WRITE setFilterName NOTIFY filterChanged)
    // null: every vault; "": personal keys only; a team key: that team vault's keys, also when
    // the team is no longer known here.
    Q_PROPERTY(QVariant scope READ scopeOrNull WRITE setScopeValue NOTIFY scopeChanged)
    Q_PROPERTY(bool showFilter READ showFilter WRITE setShowFilter NOTIFY showFilterChanged)
    // The selected key's identity, as the list's owner has it; the rows read it.
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool hasActiveFilter READ hasActiveFilter NOTIFY activeFilterChanged)
    // { value, title } of every filter, in their order.
    Q_PROPERTY(QVariantList filters READ filters NOTIFY languageChanged)
    // The filter popover's rows, { host (this list), title, icon ("" for none), selected,
    // action, value }:
    // the kinds, and the vaults (none while the store has no teams: the section is hidden).
    // `action` and `value` go to activate().
    Q_PROPERTY(QVariantList kindRows READ kindRows NOTIFY filterRowsChanged)
    Q_PROPERTY(QVariantList vaultRows READ vaultRows NOTIFY filterRowsChanged)
    // The active-filter chips, kind first: { host, icon, title, accessibleName, action }.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY filterRowsChanged)
    // Every stored key, whatever is filtered.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY storeChanged)
    // "<n> khoá".
    Q_PROPERTY(QString countText READ countText NOTIFY storeChanged)
    // "firstKey", "noMatch" or "rows".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    // "" when no banner is due.
    Q_PROPERTY(QString dueBanner READ dueBanner NOTIFY storeChanged)
    Q_PROPERTY(bool hasSuggestion READ hasSuggestion NOTIFY storeChanged)
    Q_PROPERTY(QString suggestionTitle READ suggestionTitle NOTIFY storeChanged)
    // The masked value, then " · +n" for n further suggestions.
    Q_PROPERTY(QString suggestionPreview READ suggestionPreview NOTIFY storeChanged)
public:
    enum Role { SecretRole = Qt::UserRole + 1, IdRole, NameRole };

    explicit VaultListModel(QObject *parent = nullptr);
    VaultListModel(AppServices &services, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    VaultFilter filter() const { return m_filter; }
    void setFilter(VaultFilter filter);
    QString filterName() const { return VaultFilters::rawValue(m_filter); }
    // A raw value that names no filter changes nothing.
    void setFilterName(const QString &raw);
    const std::optional<QString> &scope() const { return m_scope; }
    void setScope(const std::optional<QString> &scope);
    bool showFilter() const { return m_showFilter; }
    void setShowFilter(bool show);
    QString selection() const { return m_selection; }
    void setSelection(const QString &id);
    bool hasActiveFilter() const { return m_filter != VaultFilter::all || m_scope.has_value(); }
    QVariantList filters() const;
    QVariantList kindRows() const;
    QVariantList vaultRows() const;
    QVariantList chips() const;

    // The popover's and the chips' operations. A popover row leaves it open; only
    // clearFiltersAndClose closes it.
    Q_INVOKABLE void setTeamScope(const QString &teamKey) { setScope(teamKey); }
    Q_INVOKABLE void setPersonalScope() { setScope(QString()); }
    Q_INVOKABLE void clearScope() { setScope(std::nullopt); }
    Q_INVOKABLE void clearKindFilter() { setFilter(VaultFilter::all); }
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void clearFiltersAndClose();
    // A row's or a chip's `action` with its `value`; an unknown action changes nothing.
    Q_INVOKABLE void activate(const QString &action, const QString &value = {});

    int totalCount() const;
    QString countText() const;
    QString content() const;
    QString dueBanner() const { return m_dueBanner; }
    bool hasSuggestion() const;
    QString suggestionTitle() const { return m_suggestionTitle; }
    QString suggestionPreview() const { return m_suggestionPreview; }

    // The identities of the rows, in order.
    QList<QUuid> rowIDs() const;
    Q_INVOKABLE QStringList rowNames() const;

    // The texts the search compares: trimmed of spaces and tabs at both ends, composed and
    // lower-cased; the same preparation for a key's texts.
    static QString normalizedQuery(const QString &query);
    static QString searchForm(const QString &text);
    // The sentence of the suggestion banner for the way the key was found.
    static QString suggestionTitle(const SecretSuggestion &suggestion);

    Q_INVOKABLE void startQuickSave();
    // The banner's suggestion: into the editor (it stays offered until saved), or never again.
    Q_INVOKABLE void saveSuggestion();
    Q_INVOKABLE void dismissSuggestion();
    Q_INVOKABLE void clearQuery() { setQuery(QString()); }
    // What the rows and the header ask of the list's owner: chosen(id) when a row is
    // tapped, safetyRequested() from the attention banner.
    Q_INVOKABLE void choose(const QString &id) { Q_EMIT chosen(id); }
    Q_INVOKABLE void requestSafety() { Q_EMIT safetyRequested(); }

Q_SIGNALS:
    void queryChanged();
    void filterChanged();
    void scopeChanged();
    void showFilterChanged();
    void selectionChanged();
    void chosen(const QString &id);
    void safetyRequested();
    void activeFilterChanged();
    void storeChanged();
    void contentChanged();
    void languageChanged();
    void filterRowsChanged();

private:
    struct Row {
        QUuid id;
        // Where the key stands in the store's items.
        qsizetype position = -1;
    };
    // A key's texts as the search compares them, in the order they are tried.
    struct Prepared {
        QStringList texts;
    };

    QVariant scopeOrNull() const;
    void setScopeValue(const QVariant &value);

    void itemsChanged();
    // The keys added, changed or removed since the store's items were last seen, which they
    // now are.
    QSet<QUuid> touchedSinceSeen();
    // A team's name is searched and shown in its keys' rows.
    void teamsChanged();
    void suggestionsChanged();
    void minutePassed();
    // Texts made here follow a switch of the interface language at once.
    void retranslate();
    void updateBanners();
    // The rows again, changed in place; `storeChanged` when the items may have moved or
    // changed, with the keys that did (none: any may have).
    void refresh(bool storeChanged, const QSet<QUuid> *touched = nullptr);
    QList<qsizetype> filteredPositions();
    // A key's search texts, prepared at its first search and kept until it changes.
    const Prepared &prepared(const Secret &secret);
    // Every key's, in the store's order: gathered at the first search after a change of the
    // store, so a keystroke reads them by position.
    const QList<Prepared> &preparedTexts();
    // dataChanged for the rows of the touched keys (every row for none) but those that just
    // arrived; `positions` says where each key stands in the store.
    void rowsChanged(const QSet<QUuid> *touched, const QSet<QUuid> &arrived, const QHash<QUuid, qsizetype> &positions);
    void setRowsAsReset(const QList<qsizetype> &positions);
    void emitContentIfChanged();

    AppServices &m_services;
    QString m_query;
    VaultFilter m_filter = VaultFilter::all;
    std::optional<QString> m_scope;
    bool m_showFilter = false;
    QString m_selection;

    QList<Row> m_rows;
    QHash<QUuid, Prepared> m_prepared;
    QList<Prepared> m_preparedAt;
    bool m_preparedValid = false;
    QList<Secret> m_seen;
    QString m_content;
    QString m_dueBanner;
    QString m_suggestionTitle;
    QString m_suggestionPreview;
};
