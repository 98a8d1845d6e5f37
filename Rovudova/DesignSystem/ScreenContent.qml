import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// The margins of every screen: 18 pixels on each side and the full width; when the layout is
// wide, 28 on each side and the padded content at most 1180 wide, centred.
//   ScreenContent { ColumnLayout { … } }
T.Control {
    id: root

    default property Item content
    readonly property real sidePadding: CYLayout.isWide ? CYSpacing.page : 18 // one-off: the narrow layout's side margin (a 390 px column keeps 354)
    readonly property real maxPaddedWidth: CYLayout.isWide ? 1180 : Infinity

    contentItem: content
    padding: 0
    horizontalPadding: sidePadding + Math.max(0, (width - maxPaddedWidth) / 2)
    implicitWidth: implicitContentWidth + 2 * sidePadding
    implicitHeight: implicitContentHeight
}
