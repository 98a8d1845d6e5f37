import QtQuick
import Rovudova.Design
import Rovudova.Screens.Vault

// The vault screen on a wide window: the list in its column, the separator column with its
// hairline, and the detail pane with the selected key's page (a fresh one for every key) or
// the empty detail. Made by VaultView with its screen model.
Item {
    id: layout

    required property VaultScreenModel screen
    // The list's model, or null: the list makes its own.
    required property VaultListModel listModel

    readonly property Item list: wideList
    // The page on screen; each page enters itself.
    property Item detail: null

    signal openSafety()

    VaultListView {
        id: wideList
        width: layout.screen.columnWidth
        height: layout.height
        routes: false
        selection: layout.screen.listSelection
        onSelect: id => layout.screen.choose(id)
        onOpenSafety: layout.openSafety()

        Binding on model {
            when: layout.listModel !== null
            value: layout.listModel
        }
    }

    // The separator column: a hairline 24 pixels short of both ends.
    Rectangle {
        objectName: "vaultSeparator"
        x: wideList.width + 15.5
        y: 24
        width: 1
        height: Math.max(0, layout.height - 48)
        color: CYColor.softFill
    }

    Item {
        id: pane
        objectName: "detailPane"
        x: wideList.width + 32
        width: Math.max(0, layout.width - x)
        height: layout.height

        // A fresh page for every key, so its reveal, sheets and menus start anew.
        Repeater {
            model: layout.screen.detailId.length > 0
                   ? [{ id: layout.screen.detailId, host: layout.screen, layout: layout, pane: pane }] : []

            SecretDetailView {
                id: widePage
                required property var modelData
                width: widePage.modelData.pane.width
                height: widePage.modelData.pane.height
                secretId: widePage.modelData.id
                onDeleted: widePage.modelData.host.detailDeleted()
                Component.onCompleted: widePage.modelData.layout.detail = widePage
                Component.onDestruction: {
                    if (widePage.modelData.layout.detail === widePage)
                        widePage.modelData.layout.detail = null
                }
            }
        }

        EmptyDetail {
            anchors.fill: parent
            visible: layout.screen.detailId.length === 0
        }
    }
}
