import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design
import Rovudova.Screens.Safety

// One history source in the leak-scan panel: its symbol, its short name and its state. While
// a run waits on the source or reads it, the pointer over the chip turns the state mark into
// a skip button; a tap elsewhere on the chip then does nothing. Otherwise a tap opens the
// source's findings.
//   SourceChip { entry: { id, name, shortName, icon, state, count, helpText }
//       onSkip: …; onOpen: … }
T.AbstractButton {
    id: chip

    required property var entry
    property color fg: CYColor.ink
    property color dim: CYColor.inkSecondary
    // Follows the pointer; setting it shows the hovered look without one (the gallery).
    property bool hover: pointer.hovered
    readonly property string sourceState: chip.entry.state
    readonly property string mark: SourceChipLook.mark(chip.sourceState, chip.hover)
    readonly property color foreground: chip.sourceState === "skipped" ? chip.dim : chip.fg

    signal skip()
    signal open()

    objectName: "safety.sourceChip." + chip.entry.id
    implicitHeight: CYControl.chip
    implicitWidth: row.implicitWidth + 20
    focusPolicy: Qt.NoFocus
    Accessible.name: chip.entry.helpText
    onClicked: {
        if (SourceChipLook.tapOpens(chip.sourceState, chip.hover))
            chip.open()
    }

    HoverHandler {
        id: pointer
    }

    background: CYRoundedBox {
        radius: height / 2
        color: chip.sourceState === "found" ? CYColor.dangerTint
             : chip.sourceState === "scanning" ? Qt.alpha(CYColor.mint, 0.25) : CYColor.surface
        borderColor: chip.sourceState === "found" ? Qt.alpha(CYColor.danger, 0.6)
                   : chip.sourceState === "scanning" ? CYColor.mint : CYColor.line
        borderWidth: 1
        Behavior on color {
            ColorAnimation { duration: 250 }
        }
    }

    // A child of its own rather than the control's content item, so its parts can be named.
    RowLayout {
        id: row
        objectName: "safety.chipRow"
        anchors.fill: parent
        anchors.leftMargin: CYSpacing.md
        anchors.rightMargin: CYSpacing.md
        spacing: CYSpacing.xs

        CYIcon {
            name: chip.entry.icon
            size: 11
            color: chip.foreground
            opacity: 0.85
        }
        CYText {
            Layout.fillWidth: true
            Layout.minimumWidth: 2
            text: chip.entry.shortName
            font: CYFont.appCaptionSemibold
            color: chip.foreground
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        // The trailing mark, or the skip button under the pointer.
        CYRoundButton {
            id: skipButton
            objectName: "safety.skipButton." + chip.entry.id
            visible: chip.mark === "skip"
            size: 18
            symbol: "xmark"
            symbolSize: 9
            tint: chip.foreground
            hoverScale: 1
            hoverDim: 0
            focusPolicy: Qt.NoFocus
            help: L10n.fill(qsTr("Bỏ qua %@"), [chip.entry.name])
            onClicked: chip.skip()
        }
        CYIcon {
            visible: chip.mark === "check"
            name: "checkmark"
            size: 11
            color: CYColor.success
        }
        Rectangle {
            objectName: "safety.chipBadge"
            visible: chip.mark === "badge"
            implicitHeight: 18
            implicitWidth: Math.max(18, count.implicitWidth + 12)
            radius: height / 2
            color: CYColor.danger

            CYText {
                id: count
                anchors.centerIn: parent
                text: chip.entry.count
                font: CYFont.appSmallBold
                color: CYColor.onDanger
            }
        }
        CYIcon {
            visible: chip.mark === "dotted"
            name: "circle.dotted"
            size: 11
            color: chip.dim
        }
        // A small turning ring of dots in mint: the source is being read.
        Item {
            objectName: "safety.chipSpinner"
            visible: chip.mark === "spinner"
            implicitWidth: 12
            implicitHeight: 12

            Repeater {
                model: 8
                delegate: Rectangle {
                    required property int index
                    width: 2.6
                    height: 2.6
                    radius: width / 2
                    color: CYColor.mint
                    opacity: (index + 1) / 8
                    x: 6 + 4.6 * Math.cos(index * Math.PI / 4) - 1.3
                    y: 6 + 4.6 * Math.sin(index * Math.PI / 4) - 1.3
                }
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                running: chip.mark === "spinner" && chip.visible
            }
        }
        CYIcon {
            visible: chip.mark === "skipped"
            name: "forward.end.fill"
            size: 9
            color: chip.dim
        }
    }

    CYToolTip {
        text: chip.entry.helpText
        visible: pointer.hovered && !skipButton.hover
    }
}
