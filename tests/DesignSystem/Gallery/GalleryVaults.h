#pragma once

#include "App/AppServices.h"
#include "Screens/Agent/QuickGuideModel.h"
#include "Screens/Safety/CleanupSheetModel.h"
#include "Screens/Safety/DiskCardModel.h"
#include "Screens/Safety/LeakScanPanelModel.h"
#include "Screens/Safety/SafetyModel.h"
#include "Screens/Safety/ScanHistoryModel.h"
#include "Screens/Safety/SourceFindingsModel.h"
#include "Screens/Safety/UnsavedKeysModel.h"
#include "Screens/Vault/VaultListModel.h"
#include "Screens/Vault/VaultScreenModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlEngine;
struct AppFixture;
class LanguageSwitcher;
class AppRouter;

// The vaults behind the gallery's vault pages: a seeded one (teams, every kind, every health
// level, a favourite, two suggestions), whose services the gallery installs for the views
// it draws, and an empty one. Made by main() before the first page; QML reaches it as the
// singleton `GalleryVaults`.
class GalleryVaults : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // SecretLook's maps of the seeded keys, in the store's order; made again in the new
    // language on a switch.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
public:
    // Not default-constructible: Qt 6.4 would make a second instance for QML (with services of
    // its own) instead of asking create() for this one.
    // Every page's models follow `language` (not owned, must outlive this object).
    GalleryVaults(LanguageSwitcher &language, QObject *parent);
    ~GalleryVaults() override;

    static GalleryVaults *create(QQmlEngine *, QJSEngine *);

    QVariantList rows() const;
    // The identity of the seeded key of that display name.
    Q_INVOKABLE QString idOf(const QString &name) const;
    // The stored value of the seeded key of that display name (made-up values only).
    Q_INVOKABLE QString valueOf(const QString &name) const;
    // An AppRouter quick-save request: the text alone, or with `origin` ("file:PATH" or
    // "history:SOURCE:LOCATION") the suggestion of the text's detection from there.
    Q_INVOKABLE QVariant quickSave(const QString &text, const QString &origin = {}) const;
    // A vault list over the empty vault.
    Q_INVOKABLE VaultListModel *emptyList();
    // The vault: "seeded", "empty" or "twoTeams" (two teams, a few keys). A new list over it
    // with that filter and scope (null: every vault) and its popover open or not.
    Q_INVOKABLE VaultListModel *list(const QString &vault, const QString &filter = QStringLiteral("all"),
                                     const QVariant &scope = {}, bool showFilter = false);
    // A vault screen's rules over that vault with a router of its own (so that the screens
    // of one page do not share a selection), `selected` (a key's name) already selected.
    Q_INVOKABLE VaultScreenModel *screen(const QString &vault, const QString &selected = {});
    // A Safety screen's model over the "safety" vault (every kind of trouble, keys sharing a
    // value) or the "empty" one, with a router of its own and `tip` as the tip shown.
    Q_INVOKABLE SafetyModel *safety(const QString &vault, int tip = 0);
    // A quick guide over the seeded vault at that page, the agents' files of a home of its own
    // "none" (not connected), "two" (Claude Code and Codex connected) or "empty" (connected,
    // no AI application found).
    Q_INVOKABLE QuickGuideModel *guide(const QString &agents, int page);
    // A disk card over a monitor of its own that reads "normal" (412 of 994 GB free), "low"
    // (14,999,999,999 of 100,000,000,000 bytes) or "none" (no capacity yet).
    Q_INVOKABLE DiskCardModel *diskCard(const QString &state);
    // A cleanup sheet over a cleaner that shows "prompt" (no access), "measuring" (nothing
    // found yet), "list" (four groups, "leaks" open with one of its files being moved; the
    // disk low) or "empty"; `confirm`: the id of the item whose confirmation is asked for.
    Q_INVOKABLE CleanupSheetModel *cleanupSheet(const QString &state, const QString &confirm = {});
    // A leak-scan panel over the "safety" vault and a scripted scanner in the face named:
    // "noAccess", "idle" (a history, keys exposed), "autoScan", "manualScan" (42 %, a chip in
    // every state, a long path) or "result" (two findings).
    Q_INVOKABLE LeakScanPanelModel *scanPanel(const QString &face);
    // The "findings" vault's unsaved keys, one from each origin (a long history location, a
    // downloaded file, an agent, the clipboard, a key without a provider).
    Q_INVOKABLE UnsavedKeysModel *unsavedKeys();
    // The findings sheet of a source over the "findings" vault: "shell" (a key in five files, one
    // in one, an unknown key) or "cursor" (nothing).
    Q_INVOKABLE SourceFindingsModel *findings(const QString &source);
    // The scan history over a scripted scanner: "full" (one record per badge) or "empty".
    Q_INVOKABLE ScanHistoryModel *history(const QString &state);
    // The detail of a record with findings of both kinds and a source in every state; "clean":
    // a record without findings.
    Q_INVOKABLE ScanRecordDetailModel *recordDetail(const QString &state);

Q_SIGNALS:
    void rowsChanged();

private:
    LanguageSwitcher &m_language;
    std::unique_ptr<AppFixture> m_empty;
    std::unique_ptr<AppFixture> m_seeded;
    std::unique_ptr<AppFixture> m_twoTeams;
    std::unique_ptr<AppFixture> m_safety;
    std::vector<std::unique_ptr<AppRouter>> m_safetyRouters;
    std::vector<std::unique_ptr<SafetyModel>> m_safetyModels;
    VaultListModel *m_emptyList = nullptr;
    struct Screen {
        std::unique_ptr<AppRouter> router;
        std::unique_ptr<AppServices> services;
        std::unique_ptr<VaultScreenModel> model;
    };
    std::vector<Screen> m_screens;
    std::vector<std::unique_ptr<VaultListModel>> m_lists;
    struct Guide;
    std::vector<std::unique_ptr<Guide>> m_guides;
    struct Disk;
    std::vector<std::unique_ptr<Disk>> m_disks;
    struct Cleanup;
    std::vector<std::unique_ptr<Cleanup>> m_cleanups;
    std::unique_ptr<AppFixture> m_findings;
    struct Findings;
    std::vector<std::unique_ptr<Findings>> m_findingModels;

    DiskMonitor &monitor(qint64 available, qint64 total);
    struct ScanPanel;
    std::vector<std::unique_ptr<ScanPanel>> m_scanPanels;

    AppFixture &fixture(const QString &vault);
};
