import QtQuick
import Rovudova.Design

// A soft shadow under a rounded shape, drawn without shaders (the software scene graph has
// none): a few widening rounded rectangles, each faint, that add up to `strength` under the
// shape and fade out over `blur` pixels around it. Fill the shape's bounds with it and put it
// behind the shape:
//   CYShadow { anchors.fill: shape; cornerRadius: shape.radius; strength: 0.18; blur: 8; offsetY: 3 }
Item {
    id: root

    property real cornerRadius: 0
    property color color: CYColor.ink
    // The opacity where the shadow is darkest.
    property real strength: 0.18
    property real blur: 8
    property real offsetY: 0

    // Stacked layers compound: together they reach `strength` under the shape.
    readonly property real layerOpacity: 1 - Math.pow(1 - root.strength, 1 / 4)
    // The four layers, each with this shadow for its delegate. Fixed: a resize (a popup sizes
    // its background more than once as it is made) moves the layers instead of making them
    // again.
    readonly property var layers: [{ step: 1, host: root }, { step: 2, host: root },
                                   { step: 3, host: root }, { step: 4, host: root }]

    visible: strength > 0

    Repeater {
        model: root.layers

        Rectangle {
            required property var modelData
            readonly property var host: modelData.host
            readonly property real spread: host.blur * modelData.step / 4

            x: -spread
            y: host.offsetY - spread
            width: host.width + 2 * spread
            height: host.height + 2 * spread
            radius: Math.min(host.cornerRadius + spread, Math.min(width, height) / 2)
            color: host.color
            opacity: host.layerOpacity
        }
    }
}
