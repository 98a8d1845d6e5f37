import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// One key of the team sheet: the kind's symbol on its tint, the two-line label, the health
// dot when the key needs attention, and the chevron. A press asks the sheet model to open
// the key. `row` is one entry of the model's keyRows.
CYHoverRow {
    id: key

    required property var row

    readonly property color tint: {
        switch (key.row.kind) {
        case "apiKey": return CYColor.mint
        case "token": return CYColor.sky
        case "password": return CYColor.sand
        case "sshKey": return CYColor.lilac
        }
        return CYColor.surface
    }
    readonly property color symbolColor: {
        switch (key.row.kind) {
        case "apiKey": return CYColor.onMint
        case "token": return CYColor.onSky
        case "password": return CYColor.onSand
        case "sshKey": return CYColor.onLilac
        }
        return CYColor.ink
    }

    objectName: "teamSheet.key." + key.row.name
    Accessible.name: key.row.name
    onClicked: key.row.host.openKey(key.row.id)

    contentItem: RowLayout {
        spacing: CYSpacing.md

        Item {
            Layout.preferredWidth: 12
        }
        Rectangle {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            Layout.topMargin: CYSpacing.sm
            Layout.bottomMargin: CYSpacing.sm
            radius: width / 2
            color: key.tint

            CYIcon {
                anchors.centerIn: parent
                name: key.row.symbol
                size: 13
                color: key.symbolColor
            }
        }
        TeamKeyLabel {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            name: key.row.name
            envName: key.row.envName
        }
        Rectangle {
            visible: key.row.health !== 0
            Layout.preferredWidth: 8
            Layout.preferredHeight: 8
            radius: width / 2
            color: SecretLook.healthColor(key.row.health, CYColor.dark)
        }
        CYIcon {
            name: "chevron.right"
            size: 11
            color: CYColor.inkSecondary
        }
        Item {
            Layout.preferredWidth: 12 - 10
        }
    }
}
