import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// The space under a screen's content: 24 pixels where system bars take the bottom edge (the
// tabs of the main window), 106 elsewhere.
T.Control {
    default property Item content

    contentItem: content
    padding: 0
    bottomPadding: CYLayout.systemBars ? CYSpacing.huge : 106 // one-off: the room left where no system bar takes the edge
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight + bottomPadding
}
