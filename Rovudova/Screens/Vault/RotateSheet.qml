import QtQuick
import Rovudova.Screens.Vault

// Walks the user through replacing the key `secretId` by a new one (RotateSheetModel), until
// done(): the header's close button, Escape, or a save. Presented by RotateSheetHost, which
// builds it afresh for every presentation.
RotateSheetContent {
    id: sheet

    property alias secretId: rotateModel.secretId
    readonly property RotateSheetModel model: RotateSheetModel {
        id: rotateModel
        onDone: sheet.done()
    }

    signal done

    // However the sheet goes (saved, Escape, the close button, its window closing), it is
    // destroyed: the host builds a fresh one for every presentation.
    Component.onCompleted: rotateModel.startCatching()
    Component.onDestruction: rotateModel.stopCatching()

    subtitle: rotateModel.subtitle
    hasProviderPage: rotateModel.hasProviderPage
    providerHost: rotateModel.providerHost
    hasNewValue: rotateModel.hasNewValue
    newValuePreview: rotateModel.newValuePreview
    isOldValue: rotateModel.isOldValue
    autoCaught: rotateModel.autoCaught
    canSave: rotateModel.canSave
    revokedOld: rotateModel.revokedOld

    onClose: sheet.done()
    onOpenProviderPage: rotateModel.openProviderPage()
    onPaste: rotateModel.paste()
    onSave: rotateModel.save()
    onRevokedOldActivated: value => rotateModel.revokedOld = value
}
