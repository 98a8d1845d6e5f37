import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The cloud account at the top of the sync card: its name (or that none is signed in), what
// this computer holds of the account's key, and the recovery-code button that fits: make one
// for another computer while the key is here, type one while this computer waits for it. The
// button goes under the lines when beside them it would squeeze them into a narrow column
// (the two-column settings at the narrowest window).
GridLayout {
    id: row
    objectName: "settings.account"

    required property var model

    readonly property real buttonWidth: makeCode.visible ? makeCode.implicitWidth : enterCode.visible ? enterCode.implicitWidth : 0
    readonly property bool stacked: row.width - 34 - row.buttonWidth - 2 * row.columnSpacing < 220

    Layout.fillWidth: true
    Layout.topMargin: CYSpacing.lg
    Layout.bottomMargin: CYSpacing.lg
    columns: 3
    columnSpacing: CYSpacing.lg
    rowSpacing: CYSpacing.sm

    Rectangle {
        Layout.row: 0
        Layout.column: 0
        Layout.rowSpan: 2
        Layout.alignment: Qt.AlignTop
        implicitWidth: 34
        implicitHeight: 34
        radius: width / 2
        color: CYColor.sky

        CYIcon {
            anchors.centerIn: parent
            name: "person.fill"
            size: 18
            color: CYColor.onSky
        }
    }

    ColumnLayout {
        Layout.row: 0
        Layout.column: 1
        Layout.fillWidth: true
        spacing: CYSpacing.xxxs

        CYText {
            objectName: "settings.accountName"
            Layout.fillWidth: true
            text: row.model.accountTitle
            font: CYFont.appCalloutSemibold
            elide: Text.ElideRight
        }
        CYText {
            objectName: "settings.accountKey"
            Layout.fillWidth: true
            text: row.model.accountDetail
            font: CYFont.appCaption
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
        }
    }

    CYPillButton {
        id: makeCode
        objectName: "settings.makeCode"
        Layout.row: row.stacked ? 1 : 0
        Layout.column: row.stacked ? 1 : 2
        visible: row.model.accountAction === "makeCode"
        text: qsTr("Tạo mã khôi phục…")
        kind: CYPillButtonStyle.Outline
        compact: true
        onClicked: row.model.makeRecoveryCode()
    }

    CYPillButton {
        id: enterCode
        objectName: "settings.enterCode"
        Layout.row: row.stacked ? 1 : 0
        Layout.column: row.stacked ? 1 : 2
        visible: row.model.accountAction === "enterCode"
        text: qsTr("Nhập mã…")
        kind: CYPillButtonStyle.Outline
        compact: true
        onClicked: row.model.openCodeEntry()
    }
}
