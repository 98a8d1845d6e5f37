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

    readonly property var layers: {
        const count = 4
        // Stacked layers compound: together they reach `strength` under the shape.
        const opacity = 1 - Math.pow(1 - root.strength, 1 / count)
        const list = []
        for (let i = 1; i <= count; ++i) {
            const spread = root.blur * i / count
            const width = root.width + 2 * spread
            const height = root.height + 2 * spread
            list.push({ x: -spread, y: root.offsetY - spread, width: width, height: height,
                        radius: Math.min(root.cornerRadius + spread, Math.min(width, height) / 2),
                        color: root.color, opacity: opacity })
        }
        return list
    }

    visible: strength > 0

    Repeater {
        model: root.layers

        Rectangle {
            required property var modelData
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            radius: modelData.radius
            color: modelData.color
            opacity: modelData.opacity
        }
    }
}
