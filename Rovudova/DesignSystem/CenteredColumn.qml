import QtQuick
import QtQuick.Templates as T

// Content at most `maxWidth` wide, centred in the full width (sheets use 640).
T.Control {
    default property Item content
    property real maxWidth: Infinity

    contentItem: content
    padding: 0
    horizontalPadding: Math.max(0, (width - maxWidth) / 2)
    implicitWidth: Math.min(implicitContentWidth, maxWidth)
    implicitHeight: implicitContentHeight
}
