import QtQuick
import Rovudova.Design
import Rovudova.Screens.Vault

// The rotate sheet presented over the window at 520 × 560 while `presented`; each
// presentation starts a fresh sheet (no key caught, nothing ticked), and the sheet's own end
// (close, Escape, save) sets `presented` back to false.
//   RotateSheetHost { id: rotate; secretId: detail.secretId }
//   … onClicked: rotate.presented = true
CYSheetHost {
    id: host

    property string secretId
    // The sheet while it is presented, else null.
    readonly property RotateSheet sheetItem: loader.item as RotateSheet
    // The sheet's view model while it is presented, else null.
    readonly property RotateSheetModel model: host.sheetItem ? host.sheetItem.model : null

    width: 520
    height: 560

    Loader {
        id: loader
        active: host.presented
        sourceComponent: RotateSheet {}
        onLoaded: host.sheetItem.secretId = host.secretId

        Connections {
            target: host.sheetItem
            function onDone() {
                host.presented = false
            }
        }
    }
}
