import QtQuick

// The hover effect of a control, put inside it: while the pointer is over the control it
// grows to `scale` and darkens by `dim` (a black veil of that opacity over the control's
// rounded shape; `radius` defaults to the full rounding of a circle or capsule), both with a
// quick spring; the pointer is the pointing hand.
//   CYHoverable { scale: 1.05; dim: 0.06 }
// `hover` follows the pointer; setting it shows the hovered look without one (the gallery).
HoverHandler {
    id: effect

    property real scale: 1
    property real dim: 0
    property real radius: Infinity
    property bool hover: hovered

    readonly property real shownScale: hover ? scale : 1
    readonly property real shownDim: hover ? dim : 0

    cursorShape: Qt.PointingHandCursor

    // The animated values, apart from the targets above so that tests can read both.
    property real animatedScale: shownScale
    property real animatedDim: shownDim
    Behavior on animatedScale {
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }
    Behavior on animatedDim {
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }

    readonly property Binding scaling: Binding {
        target: effect.parent
        property: "scale"
        value: effect.animatedScale
    }

    readonly property Item veil: Rectangle {
        parent: effect.parent
        anchors.fill: parent
        z: 1000
        radius: Math.min(effect.radius, Math.min(width, height) / 2)
        color: "black" // fixed colour: a brightness change darkens towards black
        opacity: effect.animatedDim
        visible: opacity > 0
    }
}
