import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.App
import Rovudova.Design
import Rovudova.Screens.Vault

// The vault's list: the wordmark with the count and the add button, the attention banner,
// the newest unsaved key, the search field, then the keys as rows (built only while on
// screen), the first-key card of an empty vault or a line when nothing matches. Everything
// above the rows stays in place and the rows scroll below it: a banner that appears never
// pushes the count and the add button out of view.
//
// `selection` is the selected key's identity; a tap emits select(id) and the attention
// banner openSafety(). With `routes` (the default, while the list is the vault tab on its
// own) both go to the router: the selection is AppRouter.selectedSecret.
//   VaultListView { routes: false; selection: …; onSelect: id => …; onOpenSafety: … }
Item {
    id: view
    objectName: "vaultListView"

    property string selection: AppRouter.selectedSecret
    property bool routes: true
    // The list's state and rows; a new one for every new list.
    property VaultListModel model: VaultListModel {}
    readonly property alias rows: list

    signal select(string id)
    signal openSafety()

    function choose(id: string) {
        view.select(id)
        if (view.routes)
            AppRouter.selectedSecret = id
    }

    function goToSafety() {
        view.openSafety()
        if (view.routes)
            AppRouter.openTab = "safety"
    }

    Rectangle {
        anchors.fill: parent
        color: CYColor.background
    }

    VaultListHeader {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: CYSpacing.lg
        anchors.leftMargin: list.side
        anchors.rightMargin: list.side
        listModel: view.model
        onOpenSafety: view.model.requestSafety()
    }

    ListView {
        id: list
        objectName: "vaultList"

        readonly property real sidePadding: CYLayout.isWide ? CYSpacing.page : 18 // one-off: the narrow layout's side margin (a 390 px column keeps 354)
        readonly property real side: sidePadding + Math.max(0, (width - (CYLayout.isWide ? 1180 : Infinity)) / 2)

        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        leftMargin: side
        rightMargin: side
        topMargin: CYSpacing.md
        bottomMargin: CYLayout.systemBars ? CYSpacing.huge : 106 // one-off: as BottomInset's
        spacing: CYSpacing.md
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: view.model
        reuseItems: true
        // The list has no current row: a current row would take the keyboard focus (the
        // search field's) whenever the rows change.
        currentIndex: -1
        keyNavigationEnabled: false

        T.ScrollBar.vertical: CYScrollBar {}

        // The rows reach the list through its model (ListView.view.model).
        delegate: SecretRow {
            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            selected: secret && secret.id === ListView.view.model.selection
            onTapped: ListView.view.model.choose(secretId)
        }
    }

    Binding {
        target: view.model
        property: "selection"
        value: view.selection
    }

    Connections {
        target: view.model
        function onChosen(id: string) {
            view.choose(id)
        }
        function onSafetyRequested() {
            view.goToSafety()
        }
    }
}
