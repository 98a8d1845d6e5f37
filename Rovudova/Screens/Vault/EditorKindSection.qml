import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design
import Rovudova.Screens.Vault

// The editor's kind: one chip per kind, the draft's kind filled in its colours.
ColumnLayout {
    id: section

    required property SecretEditorModel model

    // Each chip gets its kind and this section: a delegate reads only its model data.
    readonly property var chips: {
        const list = []
        const options = section.model.kindOptions
        for (let i = 0; i < options.length; ++i)
            list.push({ value: options[i].value, title: options[i].title, icon: options[i].icon, host: section })
        return list
    }

    spacing: 8

    component KindChip: T.AbstractButton {
        id: chip

        required property var modelData
        readonly property bool selected: chip.modelData.value === chip.modelData.host.model.kind
        // The kind's fill and ink while selected; the surface and ink otherwise.
        readonly property color fill: {
            if (!chip.selected)
                return CYColor.surface
            switch (chip.modelData.value) {
            case "apiKey": return CYColor.mint
            case "token": return CYColor.sky
            case "password": return CYColor.sand
            case "sshKey": return CYColor.lilac
            default: return CYColor.softFill
            }
        }
        readonly property color ink: {
            if (!chip.selected)
                return CYColor.ink
            switch (chip.modelData.value) {
            case "apiKey": return CYColor.onMint
            case "token": return CYColor.onSky
            case "password": return CYColor.onSand
            case "sshKey": return CYColor.onLilac
            default: return CYColor.ink
            }
        }

        objectName: "kindChip_" + chip.modelData.value
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: 38
        leftPadding: 14
        rightPadding: 14
        focusPolicy: Qt.TabFocus
        text: chip.modelData.title
        Accessible.role: Accessible.RadioButton
        Accessible.name: chip.text
        Accessible.checkable: true
        Accessible.checked: chip.selected
        onClicked: chip.modelData.host.model.setKind(chip.modelData.value)

        contentItem: Row {
            spacing: 6

            CYIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.modelData.icon
                size: 13
                color: chip.ink
            }
            CYText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font: CYFont.appFootnoteBold
                color: chip.ink
            }
        }

        // The border lies inside the capsule's edge.
        background: Rectangle {
            radius: height / 2
            color: chip.fill
            border.width: chip.selected ? 2 : 1.5
            border.color: chip.selected ? CYColor.ink : CYColor.line
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    CYSection {
        title: qsTr("Loại")
    }

    CYFlow {
        objectName: "kindChips"
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: section.chips
            delegate: KindChip {}
        }
    }
}
