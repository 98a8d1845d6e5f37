import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The create-team sheet over a CreateTeamModel, or any object with its properties (the
// gallery's samples), 480 × 360 in its host: the name in a
// CYInputField, what an owner may do, the last failure, and "Tạo nhóm", the default action.
// The header's close button hands nothing back; a creation already running goes on.
//   CYSheetHost { presented: teams.createSheet !== null; width: 480; height: 360
//       CreateTeamSheet { model: teams.createSheet } }
CYSheetScaffold {
    id: sheet
    objectName: "createTeam.sheet"

    property var model: null

    readonly property string name: sheet.model ? sheet.model.name : ""
    readonly property bool busy: sheet.model ? sheet.model.busy : false
    readonly property string error: sheet.model ? sheet.model.error : ""
    readonly property bool canCreate: sheet.model ? sheet.model.canCreate : false

    // The name field takes the focus when the sheet shows.
    function focusName() {
        nameField.field.forceActiveFocus()
    }

    header: CYSheetHeader {
        mood: BeChot.Happy
        title: qsTr("Tạo nhóm")
        subtitle: qsTr("Nhóm nằm trong đám mây của bạn")
        onClose: if (sheet.model) sheet.model.close()
    }

    showsFooter: true
    footer: CYPillButton {
        id: submit
        objectName: "createTeam.submit"
        Layout.fillWidth: true
        kind: CYPillButtonStyle.Primary
        text: qsTr("Tạo nhóm")
        busy: sheet.busy
        enabled: sheet.canCreate
        onClicked: sheet.model.startCreate()

        CYKeyboardShortcut {
            button: submit
            action: CYKeyboardShortcut.DefaultAction
        }
    }

    CYInputField {
        id: nameField
        objectName: "createTeam.nameBox"
        Layout.fillWidth: true
        field.objectName: "createTeam.name"
        title: qsTr("Tên nhóm")
        prompt: qsTr("Ví dụ: Dobbin – Prod")
        text: sheet.name
        onEdited: value => { if (sheet.model) sheet.model.name = value }
        onSubmitted: if (sheet.model) sheet.model.startCreate()
    }

    CYText {
        Layout.fillWidth: true
        text: qsTr("Bạn là chủ nhóm: mời người, đổi quyền, xoá người. Có thể tạo nhiều nhóm để tách quyền (Prod, Dev…).")
        font: CYFont.appFootnoteRegular
        color: CYColor.inkSecondary
        wrapMode: Text.Wrap
    }

    CYText {
        objectName: "createTeam.error"
        Layout.fillWidth: true
        visible: sheet.error.length > 0
        text: sheet.error
        font: CYFont.appFootnoteSemibold
        color: CYColor.dangerText
        wrapMode: Text.Wrap
    }
}
