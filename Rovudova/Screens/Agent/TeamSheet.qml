import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The sheet of one team, 560 × 680 in its presenter, over a TeamSheetModel made for this
// opening: its face, the two confirmations (made when first shown, their texts built from
// the model when shown), and the rotation checklist (540 × 620) after an accepted member's
// removal. `done` asks the presenter to close it; tasks the sheet started go on without it.
//   TeamSheet { teamID: screen.open; onDone: screen.closeTeamSheet() }
Item {
    id: sheet

    property alias teamID: sheetModel.teamID
    readonly property TeamSheetModel model: TeamSheetModel {
        id: sheetModel
        onCloseRequested: sheet.done()
    }
    // The owner's invitation section (see TeamSheetContent).
    property alias inviteSection: face.inviteSection

    signal done

    implicitWidth: 560
    implicitHeight: 680

    Component.onCompleted: sheetModel.load()

    TeamSheetContent {
        id: face
        anchors.fill: parent
        model: sheetModel
        inviteSection: Component {
            // The slot's component is made in this file's context, where the model lives.
            TeamInviteSection {
                model: sheet.model // qmllint disable unqualified
            }
        }
    }

    CYConfirmSheetHost {
        id: removeHost
        objectName: "teamSheet.removeConfirm"
        title: sheetModel.removeTitle
        message: qsTr("Họ ngừng nhận key mới ngay. Key cũ họ đã thấy vẫn dùng được tới khi bạn rotate.")
        confirm: qsTr("Xoá khỏi nhóm")
        confirmName: "teamSheet.confirmRemove"
        cancelName: "teamSheet.cancelRemove"
        onConfirmed: {
            sheetModel.askRemove = false
            sheetModel.confirmRemoveMember()
        }
        onCancelled: sheetModel.askRemove = false
    }

    CYConfirmSheetHost {
        id: deleteHost
        objectName: "teamSheet.deleteConfirm"
        title: sheetModel.deleteTitle
        message: sheetModel.deleteMessage
        confirm: sheetModel.deleteAction
        confirmName: "teamSheet.confirmDelete"
        cancelName: "teamSheet.cancelDelete"
        onConfirmed: {
            sheetModel.askDelete = false
            sheetModel.confirmDeleteOrLeave()
        }
        onCancelled: sheetModel.askDelete = false
    }

    Connections {
        target: sheetModel
        function onChanged() {
            removeHost.presented = sheetModel.askRemove
            deleteHost.presented = sheetModel.askDelete
        }
        // A new checklist (a new removal) replaces the one shown; the sheet lets go of a closed
        // one before the model deletes it.
        function onChecklistChanged() {
            if (sheetModel.checklist)
                checklistLoader.setSource(Qt.resolvedUrl("RotateChecklistSheet.qml"), { model: sheetModel.checklist })
            else
                checklistLoader.source = ""
            checklistHost.presented = sheetModel.checklist !== null
        }
    }

    CYSheetHost {
        id: checklistHost
        objectName: "teamSheet.checklistSheet"
        width: 540
        height: 620
        // Escape or the checklist's own buttons: it is not shown again for this removal.
        onClosed: sheetModel.closeRotateChecklist()

        Loader {
            id: checklistLoader
        }
    }
}
