/*
 * Carries out a parsed request on the router in a fixed order: links, the safety tab, then the
 * quick saves; one request may trigger several.
 */
#include "App/LaunchRequest.h"

#include "App/AppRouter.h"

// Apart from the parsing, which the launcher links without any of the window's libraries.
void LaunchRequest::apply(AppRouter &router, const std::optional<QString> &input, bool showWhenEmpty) const
{
    if (isEmpty()) {
        if (showWhenEmpty)
            router.showMainWindow();
        return;
    }
    for (const QString &url : urls) {
        router.showMainWindow();
        router.handleURL(url);
    }
    if (openSafety) {
        router.showMainWindow();
        router.setOpenTab(CYTab::safety);
    }
    if (quickSave) {
        router.showMainWindow();
        // Input that the request did not ask for is dropped here.
        router.setQuickSave(QuickSaveRequest::withText(readsInput ? input : std::nullopt));
    }
    if (quickSaveFromClipboard)
        router.quickSaveFromClipboard();
}
