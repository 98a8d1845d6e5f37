import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// Presents a sheet: a modal popup inside the window (a sheet cannot leave it), centred, over
// a dimmed window, at the size the presenter gives (width and height) or else the sheet's own.
// It is shown while `presented` is true and never closes itself: the sheet's actions set
// `presented` back to false. Presses outside it do nothing. The sheet's keyboard shortcuts
// (CYKeyboardShortcut: Return for its primary action, Escape for its close or cancel action)
// answer while it is in front; a host that is not `dismissable` ignores Escape.
//   CYSheetHost { id: rotate; width: 520; height: 560
//       RotateSheet { onDone: rotate.presented = false } }
//   … onClicked: rotate.presented = true
// The sheet sees the adaptive-layout values of the item the host is declared in.
T.Popup {
    id: host

    default property Item sheet
    property bool presented: false
    property bool dismissable: true

    anchors.centerIn: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.NoAutoClose
    padding: 0
    visible: presented
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight

    contentItem: T.Control {
        objectName: "cySheetContent"

        // Read by CYKeyboardShortcut.
        readonly property bool presented: host.presented
        readonly property bool dismissable: host.dismissable

        contentItem: host.sheet
        padding: 0
        implicitWidth: implicitContentWidth
        implicitHeight: implicitContentHeight
        // The popup hangs under the window's overlay, not under its presenter.
        CYLayout.isWide: host.parent ? host.parent.CYLayout.isWide : false
        CYLayout.layoutWidth: host.parent ? host.parent.CYLayout.layoutWidth : 390
        CYLayout.systemBars: host.parent ? host.parent.CYLayout.systemBars : false
    }

    background: CYShadow {
        cornerRadius: 0
        strength: CYColor.dark ? 0.4 : 0.16
        color: "black" // fixed colour: a shadow darkens
        blur: 12
        offsetY: 6
    }

    // The popup gives its dimmer its own opacity as it fades: the dimming is in the colour.
    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.3) // fixed colour: the dimming of what lies behind a sheet
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120; easing.type: Easing.InCubic }
    }
}
