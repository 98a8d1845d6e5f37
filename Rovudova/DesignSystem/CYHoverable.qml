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

    // What is shown, following `hover` with a quick spring.
    property real animatedScale: hover ? scale : 1
    property real animatedDim: hover ? dim : 0
    Behavior on animatedScale {
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }
    Behavior on animatedDim {
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }

    cursorShape: Qt.PointingHandCursor

    readonly property Binding scaling: Binding {
        target: effect.parent
        property: "scale"
        value: effect.animatedScale
    }

    // While scaled the control is drawn once at its size and the picture scaled: the software
    // renderer draws a scaled rounded rectangle with jagged corners and seams. (Anything of the
    // control outside its bounds is cut off meanwhile.)
    readonly property Binding layering: Binding {
        target: effect.parent
        property: "layer.enabled"
        value: effect.animatedScale !== 1
    }
    readonly property Binding smoothLayer: Binding {
        target: effect.parent
        property: "layer.smooth"
        value: true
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
