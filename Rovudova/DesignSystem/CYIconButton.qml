import QtQuick
import Rovudova.Design

// A round icon-only button: the symbol `systemImage` at `symbolSize` (0.4 × `size` unless
// given) on a circle `size`
// across, coloured by `style` (a CYCardStyle). With `confirms` a click swaps the symbol for a
// success-coloured check mark for a moment (CYCopyButton). `label` is its tool tip and its
// accessible name. It grows and darkens a little under the pointer.
//   CYIconButton { systemImage: "doc.on.doc"; style: CYCardStyle.Surface; size: 34
//       label: qsTr("Sao chép"); confirms: true; onClicked: … }
CYCopyButton {
    id: control

    property string systemImage
    property int style: CYCardStyle.Surface
    property real size: 34
    property real symbolSize: size * 0.4
    property string label

    // The circle's fill and the symbol's colour; an outlined button draws no border.
    readonly property color fill: {
        switch (control.style) {
        case CYCardStyle.Outlined: return CYColor.surface
        case CYCardStyle.Mint: return CYColor.mint
        case CYCardStyle.Sky: return CYColor.sky
        case CYCardStyle.Sand: return CYColor.sand
        case CYCardStyle.Lilac: return CYColor.lilac
        case CYCardStyle.Danger: return CYColor.dangerTint
        default: return CYColor.softFill
        }
    }
    readonly property color foreground: {
        if (control.done)
            return CYColor.success
        switch (control.style) {
        case CYCardStyle.Mint: return CYColor.onMint
        case CYCardStyle.Sky: return CYColor.onSky
        case CYCardStyle.Sand: return CYColor.onSand
        case CYCardStyle.Lilac: return CYColor.onLilac
        case CYCardStyle.Danger: return CYColor.onDangerTint
        default: return CYColor.ink
        }
    }
    property alias hover: effect.hover
    // The symbol and the check mark swap with a small pop.
    property real pop: 1

    confirms: false
    Accessible.name: control.label

    contentItem: Item {
        implicitWidth: control.size
        implicitHeight: control.size

        CYIcon {
            anchors.centerIn: parent
            scale: control.pop
            name: control.done ? "checkmark" : control.systemImage
            size: control.symbolSize
            color: control.foreground
        }
    }

    background: Rectangle {
        radius: width / 2
        color: control.fill
        border.width: 0
    }

    onDoneChanged: swap.restart()
    NumberAnimation {
        id: swap
        target: control
        property: "pop"
        from: 0.6
        to: 1
        duration: 200
        easing.type: Easing.OutBack
    }

    CYHoverable {
        id: effect
        scale: 1.05
        dim: 0.06
    }

    // The help, made when the pointer first rests on the button: a page holds many of these
    // buttons and few are pointed at, while each tool tip is a popup with items of its own.
    property CYToolTip helpTip: null
    function makeHelpTip() {
        if (control.hover && !control.helpTip)
            control.helpTip = helpTipComponent.createObject(control, {
                text: Qt.binding(() => control.label),
                visible: Qt.binding(() => effect.hover && control.label.length > 0)
            }) as CYToolTip
    }
    onHoverChanged: control.makeHelpTip()
    // Hovered from the start (the gallery).
    Component.onCompleted: control.makeHelpTip()
    Component {
        id: helpTipComponent
        CYToolTip {
            objectName: "toolTip"
        }
    }
}
