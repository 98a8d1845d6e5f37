import QtQuick
import Rovudova.Design
import Rovudova.Screens.Vault

// The secret editor in edit mode for the key `secretId`, presented over the window at
// 560 × 680 while `presented`; each presentation is a new editor with a fresh draft, and its
// end (close, Escape, a save) only closes it.
//   SecretEditorHost { id: edit; secretId: page.secretId }
//   … onClicked: edit.presented = true
CYSheetHost {
    id: host

    property string secretId
    // The editor while it is presented, else null.
    readonly property SecretEditorView editor: loader.item as SecretEditorView

    width: 560
    height: 680

    Loader {
        id: loader
        active: host.presented
        sourceComponent: SecretEditorView {}
        onLoaded: host.editor.secretId = host.secretId

        Connections {
            target: host.editor
            function onFinished() {
                host.presented = false
            }
        }
    }
}
