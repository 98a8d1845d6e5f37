import QtQuick
import Rovudova.Design

// Asks for a destructive action in a worried CYConfirmSheet, presented while `presented` is
// true. Confirming first closes the sheet (presented becomes false) and then emits
// `confirmed`; cancelling (or Escape) only closes it. The texts are the caller's, localized.
//   CYConfirmSheetHost { id: askDelete; title: qsTr("Xoá key này?"); message: …
//       confirm: qsTr("Xoá"); onConfirmed: store.remove(secret.id) }
//   … onClicked: askDelete.presented = true
CYSheetHost {
    id: host

    property string title
    property string message
    property string confirm

    signal confirmed

    CYConfirmSheet {
        title: host.title
        message: host.message
        confirm: host.confirm
        mood: BeChot.Worried
        onConfirmed: {
            host.presented = false
            host.confirmed()
        }
        onCancelled: host.presented = false
    }
}
