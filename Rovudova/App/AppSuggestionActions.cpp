/*
 * Carries out the choices made on suggestion cards by forwarding them to the router, the vault
 * store, the toaster or an optional service. Actions that lead into the main window raise it
 * first, then set the router's request fields, which the views react to. No state is kept here
 * beyond the service references, and the optional pointers are checked at each use.
 */
#include "App/AppSuggestionActions.h"

#include "App/AppRouter.h"
#include "App/TeamJoiner.h"
#include "Core/Toaster.h"
#include "Suggestions/Panel/DownloadTrash.h"
#include "Support/Async.h"
#include "Vault/VaultStore.h"
#include "Watchers/BrowserPairing.h"

AppSuggestionActions::AppSuggestionActions(Services services)
    : m_services(services)
{
}

void AppSuggestionActions::openSecret(const QUuid &id)
{
    m_services.router.showMainWindow();
    m_services.router.setOpenTab(CYTab::vault);
    // An item deleted meanwhile is simply not found by the vault screen.
    m_services.router.setSelectedSecret(id);
}

void AppSuggestionActions::deleteSecret(const QUuid &id)
{
    // Refused while the vault is not loaded; the store then leaves the vault file as it is.
    m_services.store.deleteSecret(id);
}

void AppSuggestionActions::quickSave(const SecretSuggestion &suggestion)
{
    m_services.router.showMainWindow();
    QuickSaveRequest request = QuickSaveRequest::withSuggestion(suggestion);
    // The request carries the detected value as its text as well as the suggestion it came from.
    request.text = suggestion.detection.value;
    m_services.router.setQuickSave(std::move(request));
}

void AppSuggestionActions::dismissSuggestion(const SecretSuggestion &suggestion)
{
    m_services.store.dismissSuggestion(suggestion);
}

void AppSuggestionActions::joinTeam(const QUrl &link)
{
    m_services.router.showMainWindow();
    if (!m_services.teams)
        return;
    // Returns without waiting for the join: the router awaits the joiner's result and shows the
    // team or the error in a toast.
    Async::start(m_services.router.joinTeam(m_services.teams->join(link)));
}

void AppSuggestionActions::openSafety()
{
    m_services.router.showMainWindow();
    m_services.router.setOpenTab(CYTab::safety);
}

bool AppSuggestionActions::trash(const QString &path)
{
    return m_services.downloads && m_services.downloads->trash(path);
}

void AppSuggestionActions::toast(const QString &text, const QString &icon)
{
    m_services.toaster.show(text, icon);
}

void AppSuggestionActions::answerPairing(bool answer)
{
    if (m_services.pairing)
        m_services.pairing->answerPairing(answer);
}
