import QtQuick
import Rovudova.Design
import Rovudova.Screens.Vault

// One key of a Safety section: its tile, its name and why it is listed (in red when it was
// exposed), and "Rotate", which asks for the rotate sheet. A press anywhere else on the row
// opens the key in the vault tab.
//   SafetyKeyRow { row: { host, id, name, kind, service, subtitle, health } }
Rectangle {
    id: rowItem

    required property var row
    readonly property bool exposed: rowItem.row.health === 4

    // A press on the row outside its button (also what `click` of the UI test host sends).
    signal clicked()

    objectName: "safety.row." + rowItem.row.id
    implicitHeight: Math.max(tile.height, texts.implicitHeight) + 24
    radius: CYRadius.card
    color: CYColor.surface

    onClicked: rowItem.row.host.openSecret(rowItem.row.id)

    TapHandler {
        onTapped: rowItem.clicked()
    }

    KindTile {
        id: tile
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        kind: rowItem.row.kind
        service: rowItem.row.service
        size: 42
    }

    Column {
        id: texts
        anchors.left: tile.right
        anchors.leftMargin: CYSpacing.lg
        anchors.right: rotateButton.left
        anchors.rightMargin: CYSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        spacing: CYSpacing.xxxs

        CYText {
            width: parent.width
            text: rowItem.row.name
            font: CYFont.appBodyBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        CYText {
            width: parent.width
            text: rowItem.row.subtitle
            font: CYFont.appCaption
            color: rowItem.exposed ? CYColor.dangerText : CYColor.inkSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    CYPillButton {
        id: rotateButton
        objectName: "safety.row." + rowItem.row.id + ".rotate"
        anchors.right: parent.right
        anchors.rightMargin: CYSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        compact: true
        kind: rowItem.exposed ? CYPillButtonStyle.Danger : CYPillButtonStyle.Primary
        text: qsTr("Rotate")
        onClicked: rowItem.row.host.rotate(rowItem.row.id)
    }
}
