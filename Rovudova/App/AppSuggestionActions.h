#pragma once

#include "Suggestions/SuggestionPanel.h"

class AppRouter;
class BrowserPairing;
class DownloadTrash;
class TeamJoiner;
class Toaster;
class VaultStore;

// The cards' actions in the application: the main window through the router, toasts, the
// vault store, and the services that own a card's question. Those that come later (the team
// service, the Downloads watcher, the browser bridge) are optional: without one its button
// only hides the card (and the trash says the file was not moved).
class AppSuggestionActions final : public SuggestionActions {
public:
    struct Services {
        AppRouter &router;
        Toaster &toaster;
        VaultStore &store;
        TeamJoiner *teams = nullptr;
        DownloadTrash *downloads = nullptr;
        BrowserPairing *pairing = nullptr;
    };

    // Everything must outlive this object.
    explicit AppSuggestionActions(Services services);

    void openSecret(const QUuid &id) override;
    void deleteSecret(const QUuid &id) override;
    void quickSave(const SecretSuggestion &suggestion) override;
    void dismissSuggestion(const SecretSuggestion &suggestion) override;
    void joinTeam(const QUrl &link) override;
    void openSafety() override;
    bool trash(const QString &path) override;
    void toast(const QString &text, const QString &icon) override;
    void answerPairing(bool answer) override;

private:
    Services m_services;
};
