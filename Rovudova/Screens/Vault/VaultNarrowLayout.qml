import QtQuick
import QtQuick.Templates as T
import Rovudova.Design
import Rovudova.Screens.Vault

// The vault screen on a narrow window: the list under a stack of detail pages that follows
// the screen model's path. Linux has no back gesture: each page has a back button, and
// Alt+Left pops the page on top. Made by VaultView with its screen model.
Item {
    id: layout

    required property VaultScreenModel screen
    // The list's model, or null: the list makes its own.
    required property VaultListModel listModel

    readonly property Item list: narrowList
    readonly property Item detail: stack.depth > 1 ? (stack.currentItem as VaultDetailPage)?.page ?? null : null

    signal openSafety()

    T.StackView {
        id: stack
        objectName: "vaultStack"
        anchors.fill: parent
        clip: true

        initialItem: VaultListView {
            id: narrowList
            routes: false
            selection: ""
            onSelect: id => layout.screen.choose(id)
            onOpenSafety: layout.openSafety()

            Binding on model {
                when: layout.listModel !== null
                value: layout.listModel
            }
        }

        pushEnter: Transition {
            NumberAnimation { property: "x"; from: stack.width * 0.3; to: 0; duration: 200; easing.type: Easing.OutCubic }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
        }
        pushExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 }
        }
        popEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 }
        }
        popExit: Transition {
            NumberAnimation { property: "x"; from: 0; to: stack.width * 0.3; duration: 200; easing.type: Easing.InCubic }
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 }
        }
    }

    // The pages follow the path: the common beginning stays, the rest is popped and pushed
    // again; only the last change animates.
    function follow() {
        const path = layout.screen.path
        let keep = 0
        while (keep < path.length && keep + 1 < stack.depth
               && (stack.get(keep + 1, T.StackView.ForceLoad) as VaultDetailPage)?.secretId === path[keep])
            ++keep
        if (stack.depth > keep + 1)
            stack.pop(stack.get(keep), keep + 2 === stack.depth && keep === path.length ? T.StackView.PopTransition
                                                                                         : T.StackView.Immediate)
        for (let i = keep; i < path.length; ++i)
            stack.push(pageComponent, { secretId: path[i], screen: layout.screen },
                       i === path.length - 1 ? T.StackView.PushTransition : T.StackView.Immediate)
    }

    Component.onCompleted: layout.follow()

    Connections {
        target: layout.screen
        function onPathChanged() {
            layout.follow()
        }
    }

    Component {
        id: pageComponent

        VaultDetailPage {}
    }

    Shortcut {
        sequence: "Alt+Left"
        enabled: stack.depth > 1
        onActivated: layout.screen.popDetail()
    }
}
