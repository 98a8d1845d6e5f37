import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The cloud account at the top of the sync card: its name (or that none is signed in), what
// this computer holds of the account's key, and the recovery-code button that fits: make one
// for another computer while the key is here, type one while this computer waits for it.
RowLayout {
    id: row
    objectName: "settings.account"

    required property var model

    Layout.fillWidth: true
    Layout.topMargin: 12
    Layout.bottomMargin: 12
    spacing: 12

    Rectangle {
        Layout.alignment: Qt.AlignTop
        implicitWidth: 34
        implicitHeight: 34
        radius: 17
        color: CYColor.sky

        CYIcon {
            anchors.centerIn: parent
            name: "person.fill"
            size: 18
            color: CYColor.onSky
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        CYText {
            objectName: "settings.accountName"
            Layout.fillWidth: true
            text: row.model.accountTitle
            font: CYFont.appText(14, Font.DemiBold)
            elide: Text.ElideRight
        }
        CYText {
            objectName: "settings.accountKey"
            Layout.fillWidth: true
            text: row.model.accountDetail
            font: CYFont.appText(12, Font.Medium)
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
        }
    }

    CYPillButton {
        objectName: "settings.makeCode"
        visible: row.model.accountAction === "makeCode"
        text: qsTr("Tạo mã khôi phục…")
        kind: CYPillButtonStyle.Outline
        compact: true
        onClicked: row.model.makeRecoveryCode()
    }

    CYPillButton {
        objectName: "settings.enterCode"
        visible: row.model.accountAction === "enterCode"
        text: qsTr("Nhập mã…")
        kind: CYPillButtonStyle.Outline
        compact: true
        onClicked: row.model.openCodeEntry()
    }
}
