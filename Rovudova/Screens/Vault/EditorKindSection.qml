import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The editor's kind: one chip per kind, the draft's kind filled in its colours.
ColumnLayout {
    id: section

    required property EditorIdentityModel model

    // Each chip gets its kind and this section: a delegate reads only its model data.
    readonly property var chips: {
        const list = []
        const options = section.model.kindOptions
        for (let i = 0; i < options.length; ++i)
            list.push({ value: options[i].value, title: options[i].title, icon: options[i].icon, host: section })
        return list
    }

    spacing: 8

    component KindChip: CYChip {
        id: chip

        required property var modelData
        readonly property bool selected: chip.modelData.value === chip.modelData.host.model.kind

        objectName: "kindChip_" + chip.modelData.value
        implicitHeight: 38
        horizontalPadding: 14
        text: chip.modelData.title
        symbol: chip.modelData.icon
        symbolSize: 13
        font: CYFont.appFootnoteBold
        // The kind's fill and ink while selected; the surface and ink otherwise.
        fill: {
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
        ink: {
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
        borderWidth: chip.selected ? 2 : 1.5
        borderColor: chip.selected ? CYColor.ink : CYColor.line
        Accessible.role: Accessible.RadioButton
        Accessible.checkable: true
        Accessible.checked: chip.selected
        onClicked: chip.modelData.host.model.setKind(chip.modelData.value)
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
