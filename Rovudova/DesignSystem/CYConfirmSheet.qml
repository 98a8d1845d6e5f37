import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// A small sheet that confirms a destructive action: the mascot, the title, the message and two
// pills, "Huỷ" (Escape) and the confirming one in the danger colour (Return). 440 pixels wide
// and 300 high, taller only when the message needs it. The three texts are the caller's,
// already localized, and shown verbatim. Shown in a CYSheetHost (CYConfirmSheetHost does that
// for the common case).
//   CYConfirmSheet { title: …; message: …; confirm: qsTr("Xoá"); mood: BeChot.Worried
//       onConfirmed: …; onCancelled: … }
Rectangle {
    id: sheet

    property string title
    property string message
    property string confirm
    property int mood: BeChot.Worried
    readonly property alias cancelButton: cancelButton
    readonly property alias confirmButton: confirmButton

    signal confirmed
    signal cancelled

    color: CYColor.background
    implicitWidth: 440
    implicitHeight: Math.max(300, column.implicitHeight + 48)

    ColumnLayout {
        id: column
        x: 24
        width: parent.width - 48
        anchors.verticalCenter: parent.verticalCenter
        spacing: CYSpacing.xl

        BeChot {
            mood: sheet.mood
            size: 64
            Layout.alignment: Qt.AlignHCenter
        }

        CYText {
            text: sheet.title
            font: CYFont.displayHeadline
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        CYText {
            text: sheet.message
            font: CYFont.appFootnoteRegular
            color: CYColor.inkSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        RowLayout {
            spacing: CYSpacing.md
            Layout.topMargin: CYSpacing.xxs
            Layout.fillWidth: true

            CYPillButton {
                id: cancelButton
                text: qsTr("Huỷ")
                kind: CYPillButtonStyle.Outline
                Layout.preferredWidth: 1
                onClicked: sheet.cancelled()
            }

            CYPillButton {
                id: confirmButton
                text: sheet.confirm
                kind: CYPillButtonStyle.Danger
                minimumScale: 0.8
                Layout.preferredWidth: 1
                onClicked: sheet.confirmed()
            }
        }
    }

    CYKeyboardShortcut {
        button: cancelButton
        action: CYKeyboardShortcut.CancelAction
    }

    CYKeyboardShortcut {
        button: confirmButton
        action: CYKeyboardShortcut.DefaultAction
    }
}
