import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// Tells its content how wide the layout is: CYLayout.layoutWidth is its own width and
// CYLayout.isWide is true from CYLayout.wideFrom pixels. No screen applies it yet, so every screen sees the
// defaults (not wide, 390) until one does.
T.Control {
    default property Item content

    contentItem: content
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    CYLayout.layoutWidth: width
    CYLayout.isWide: width >= CYLayout.wideFrom
}
