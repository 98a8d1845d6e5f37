import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// A button of a notice card (CYNoticeCard): filled with the tint's capsule (the primary action) or a
// plain label (the secondary one), 28 pixels high. Pressed, it shrinks to 0.96; the capsule
// changes its size in whole pixels (a scaled rounded shape draws with seams).
//   CYNoticeButton { text: card.primary; filled: true; tint: "normal" }
T.Button {
    id: control

    property bool filled: true
    property string tint: "normal"
    // The colour of the plain button's label: the card's text colour.
    property color plainColor: colors.foreground
    readonly property color fill: filled ? colors.buttonFill : "transparent"
    readonly property color foreground: filled ? colors.buttonText : plainColor

    CYNoticeTint {
        id: colors
        tint: control.tint
    }

    property real shownScale: down ? 0.96 : 1
    Behavior on shownScale {
        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
    }
    readonly property real shrinkX: Math.round(width * (1 - shownScale) / 2)
    readonly property real shrinkY: Math.round(height * (1 - shownScale) / 2)

    focusPolicy: Qt.NoFocus
    leftPadding: filled ? CYSpacing.lg : CYSpacing.xxs
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: CYControl.smallButton
    opacity: filled ? 1 : 0.8

    Accessible.name: text

    background: CYRoundedBox {
        x: control.shrinkX
        y: control.shrinkY
        width: control.width - 2 * control.shrinkX
        height: control.height - 2 * control.shrinkY
        radius: height / 2
        color: control.fill
    }

    contentItem: CYText {
        text: control.text
        font: CYFont.appCaptionBold
        scale: control.shownScale
        color: control.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
