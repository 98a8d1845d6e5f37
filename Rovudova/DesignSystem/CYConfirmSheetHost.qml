import QtQuick
import Rovudova.Design

// Asks for a destructive action in a worried CYConfirmSheet, presented while `presented` is
// true. Confirming first closes the sheet (presented becomes false) and then emits
// `confirmed`; cancelling (or Escape) closes it and emits `cancelled`. The texts are the
// caller's, localized; `mood` is worried unless the caller says otherwise, and the two
// buttons take the object names `confirmName` and `cancelName` (for the UI test host).
//   CYConfirmSheetHost { id: askDelete; title: qsTr("Xoá key này?"); message: …
//       confirm: qsTr("Xoá"); onConfirmed: store.remove(secret.id) }
//   … onClicked: askDelete.presented = true
CYSheetHost {
    id: host

    property string title
    property string message
    property string confirm
    property int mood: BeChot.Worried
    property string confirmName
    property string cancelName

    signal confirmed
    signal cancelled

    // Made at the first presentation: most pages that may ask never do. It stays, so a second
    // presentation and the closing fade show the same sheet.
    onAboutToShow: {
        if (host.sheet)
            return
        const made = host.sheetComponent.createObject(host.contentItem, {
            title: Qt.binding(() => host.title),
            message: Qt.binding(() => host.message),
            confirm: Qt.binding(() => host.confirm),
            mood: Qt.binding(() => host.mood)
        }) as CYConfirmSheet
        made.confirmButton.objectName = Qt.binding(() => host.confirmName)
        made.cancelButton.objectName = Qt.binding(() => host.cancelName)
        made.confirmed.connect(() => {
            host.presented = false
            host.confirmed()
        })
        made.cancelled.connect(() => {
            host.presented = false
            host.cancelled()
        })
        host.sheet = made
    }

    property Component sheetComponent: CYConfirmSheet {}
}
