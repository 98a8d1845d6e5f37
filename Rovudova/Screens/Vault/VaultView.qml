import QtQuick
import Rovudova.App
import Rovudova.Design
import Rovudova.Screens.Vault

// The vault tab: wide, the list in a column beside the detail of the selected key (the
// router's selection) or the empty detail; narrow, the list under a stack of detail pages,
// each with a back button (Alt+Left). The rules are the screen model's; each layout holds a
// list of its own, so a switch between them starts the list afresh.
//   VaultView { onOpenSafety: … }
// `screen` and `listModel` (the model of the list, instead of one of its own) let the gallery
// draw several screens over vaults of its own.
Item {
    id: view
    objectName: "vaultView"

    // The screen's rules; one for the life of the screen.
    property VaultScreenModel screen: VaultScreenModel {}
    property VaultListModel listModel: null
    // "wide" or "narrow".
    readonly property string layout: screen.wide ? "wide" : "narrow"
    // The list on screen (its model holds the search, the filter and the popover).
    readonly property Item list: (layoutLoader.item as VaultWideLayout)?.list
                                 ?? (layoutLoader.item as VaultNarrowLayout)?.list ?? null
    // The detail page on screen, if any.
    readonly property Item detail: (layoutLoader.item as VaultWideLayout)?.detail
                                   ?? (layoutLoader.item as VaultNarrowLayout)?.detail ?? null

    // The attention banner was clicked; the Safety tab shows unless a caller handles it.
    signal openSafety()

    function goToSafety() {
        view.openSafety()
        AppRouter.openTab = "safety"
    }

    Binding {
        target: view.screen
        property: "wide"
        value: view.CYLayout.isWide
    }

    Binding {
        target: view.screen
        property: "layoutWidth"
        value: view.CYLayout.layoutWidth
    }

    Rectangle {
        anchors.fill: parent
        color: CYColor.background
    }

    // Each layout is made anew when it comes on screen, with a list of its own.
    Loader {
        id: layoutLoader
        anchors.fill: parent
    }

    // The layout loaded last. A layout is made once the screen is complete and again only for
    // the other one: each holds a list over every key, and making one twice doubled the cost
    // of showing the tab.
    property string loadedLayout
    property bool completed: false
    function loadLayout() {
        const source = view.CYLayout.isWide ? "VaultWideLayout.qml" : "VaultNarrowLayout.qml"
        if (!view.completed || source === view.loadedLayout)
            return
        view.loadedLayout = source
        layoutLoader.setSource(source, { screen: view.screen, listModel: view.listModel })
    }

    readonly property bool wideLayout: view.CYLayout.isWide
    onWideLayoutChanged: view.loadLayout()

    Connections {
        target: layoutLoader.item
        ignoreUnknownSignals: true
        function onOpenSafety() {
            view.goToSafety()
        }
    }

    Component.onCompleted: {
        view.completed = true
        view.loadLayout()
        view.screen.appear()
    }
}
