import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// The capsule button of every screen, in four kinds (CYPillButtonStyle) and two sizes: a
// compact pill hugs its label (14 pixels each side, at least 40 high); a regular pill fills
// the width a layout offers it (at least 52 high). Under the pointer it grows a little,
// darkens and casts a shadow (an outline pill takes the soft fill instead); pressed, it
// shrinks. A disabled pill is faded and does nothing.
//   CYPillButton { text: qsTr("Lưu"); kind: CYPillButtonStyle.Primary; onClicked: … }
// `hover` follows the pointer and `down` the press; setting them shows those looks without
// one (the gallery). A label too long for its pill shrinks down to `minimumScale` of its size
// (1: never) before it is cut. `symbol` puts a symbol before the label.
// `busy` puts a small spinner in the symbol's place (in the middle when there is no label)
// and refuses clicks, by pointer, Space or a keyboard shortcut, without fading the pill: the
// action is under way. With `confirms` a click shows the done look (`doneText`, a check mark)
// until `resetInterval` ms after the newest click, like CYCopyButton; the accessible name
// stays `text`.
//   CYPillButton { text: qsTr("Chép link"); symbol: "link"; confirms: true; onClicked: … }
T.Button {
    id: control

    property int kind: CYPillButtonStyle.Primary
    property bool compact: false
    property string symbol
    property bool busy: false
    property bool confirms: false
    property bool done: false
    property string doneText: qsTr("Đã chép")
    property int resetInterval: 1500
    property real minimumScale: 1
    // What the label and the symbol show: the done look while it lasts.
    readonly property string shownText: done ? doneText : text
    readonly property string shownSymbol: done ? "checkmark" : symbol
    property bool hover: pointer.hovered

    readonly property bool outline: kind === CYPillButtonStyle.Outline
    readonly property color fill: {
        switch (control.kind) {
        case CYPillButtonStyle.Accent: return CYColor.mint
        case CYPillButtonStyle.Outline: return control.hover ? CYColor.softFill : "transparent"
        case CYPillButtonStyle.Danger: return CYColor.danger
        default: return CYColor.ink
        }
    }
    readonly property color foreground: {
        switch (control.kind) {
        case CYPillButtonStyle.Accent: return CYColor.onMint
        case CYPillButtonStyle.Outline: return CYColor.ink
        case CYPillButtonStyle.Danger: return CYColor.onDanger
        default: return CYColor.background
        }
    }

    // Pressed it shrinks to 0.97, hovered it grows to 1.02. The capsule changes its size in
    // whole pixels instead of being transformed: the software renderer draws a scaled
    // rounded rectangle with seams. The label is scaled.
    readonly property real targetScale: down ? 0.97 : hover ? 1.02 : 1
    property real shownScale: targetScale
    Behavior on shownScale {
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }
    readonly property real growX: Math.round(width * (shownScale - 1) / 2)
    readonly property real growY: Math.round(height * (shownScale - 1) / 2)

    // A hovered pill darkens as under black at 7 %, mixed into the fill (a translucent
    // capsule over it would show the same seams); not while pressed, never an outline pill.
    readonly property bool veiled: hover && !down && !outline
    property real veilAmount: veiled ? 1 : 0
    Behavior on veilAmount {
        NumberAnimation { duration: 150 }
    }
    property real shadowAmount: hover && !outline ? 1 : 0
    Behavior on shadowAmount {
        NumberAnimation { duration: 150 }
    }

    // A click does not take the keyboard focus (Tab reaches it).
    focusPolicy: Qt.TabFocus
    horizontalPadding: compact ? CYSpacing.xl : CYSpacing.xxxl
    verticalPadding: 0
    leftInset: -growX
    rightInset: -growX
    topInset: -growY
    bottomInset: -growY
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(compact ? CYControl.compactPill : CYControl.pill, implicitContentHeight + topPadding + bottomPadding)
    Layout.fillWidth: !compact
    opacity: enabled ? 1 : 0.4
    Accessible.name: control.text
    Accessible.description: control.done ? control.doneText : ""

    onClicked: {
        if (!control.confirms)
            return
        control.done = true
        reset.restart()
    }

    Timer {
        id: reset
        interval: control.resetInterval
        onTriggered: control.done = false
    }

    // While busy, presses and the keys that click go nowhere.
    Keys.onPressed: event => event.accepted = control.busy && control.clicksByKey(event.key)
    Keys.onReleased: event => event.accepted = control.busy && control.clicksByKey(event.key)
    function clicksByKey(key: int): bool {
        return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    MouseArea {
        objectName: "busyShield"
        z: 1
        anchors.fill: parent
        enabled: control.busy
        visible: control.busy
        acceptedButtons: Qt.AllButtons
    }

    contentItem: CYText {
        text: control.shownText
        // The symbol's box (CYIcon's) and a gap.
        leftPadding: control.shownSymbol.length > 0 || control.busy ? Math.round(font.pixelSize * 1.2) + CYSpacing.xs : 0
        font: control.compact ? CYFont.appCalloutBold : CYFont.appBodyBold
        color: control.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        fontSizeMode: control.minimumScale < 1 ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: Math.floor(font.pixelSize * control.minimumScale)
        scale: control.shownScale

        CYSpinner {
            objectName: "busySpinner"
            visible: control.busy
            size: parent.font.pixelSize
            color: control.foreground
            x: parent.text.length === 0 ? Math.round((parent.width - size) / 2)
                : Math.max(0, Math.round((parent.width - parent.implicitWidth) / 2)) + (Math.round(size * 1.2) - size) / 2
            anchors.verticalCenter: parent.verticalCenter
        }

        CYIcon {
            visible: control.shownSymbol.length > 0 && !control.busy
            name: control.shownSymbol
            size: parent.font.pixelSize
            color: control.foreground
            x: Math.max(0, Math.round((parent.width - parent.implicitWidth) / 2))
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Item {
        CYShadow {
            anchors.fill: parent
            cornerRadius: height / 2
            blur: 8
            offsetY: 3
            strength: 0.18 * control.shadowAmount
        }

        Rectangle {
            objectName: "capsule"
            anchors.fill: parent
            radius: height / 2
            color: control.veilAmount > 0 ? Qt.tint(control.fill, Qt.rgba(0, 0, 0, 0.07 * control.veilAmount)) : control.fill // fixed colour: black veil
            border.width: control.outline ? 2 : 0
            border.color: CYColor.ink
        }
    }

    HoverHandler {
        id: pointer
        cursorShape: Qt.PointingHandCursor
    }
}
