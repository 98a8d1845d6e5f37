import QtQuick
import Rovudova.Design

// A pill's label with a symbol before its text, for a pill's contentItem:
//   CYPillButton {
//       id: lockButton
//       text: qsTr("Khoá ngay")
//       contentItem: CYPillLabel { button: lockButton; symbol: "lock.fill" }
//   }
// The same font, colour and press and hover scale as the pill's own label.
Item {
    id: label

    required property CYPillButton button
    property string symbol
    // The pill's done look (`confirms`) puts its check mark in the symbol's place.
    readonly property string shownSymbol: label.button.done ? "checkmark" : label.symbol

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: label.button.compact ? CYSpacing.xs : CYSpacing.sm
        scale: label.button.shownScale

        CYIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: label.shownSymbol !== ""
            name: label.shownSymbol
            size: label.button.compact ? 13 : 15
            color: label.button.foreground
        }

        CYText {
            anchors.verticalCenter: parent.verticalCenter
            text: label.button.shownText
            font: label.button.compact ? CYFont.appCalloutBold : CYFont.appBodyBold
            color: label.button.foreground
        }
    }
}
