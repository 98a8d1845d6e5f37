import QtQuick
import Rovudova.App
import Rovudova.Design

// Toaster's toast at the top centre of the window, above everything in it, sheets included.
// It takes no input: presses reach whatever lies under it. The main window declares it once,
// anywhere; its layer places itself over the whole window:
//   ToastHost {}
Item {
    id: host

    readonly property alias overlayLayer: layer
    readonly property alias capsule: capsule
    // The toast as drawn; it stays while the capsule leaves.
    property string text
    property string icon
    property bool danger
    property bool shown: false

    function take() {
        if (Toaster.showing) {
            host.text = Toaster.current.text
            host.icon = Toaster.current.icon
            host.danger = Toaster.current.danger
            // A new toast comes in afresh, even over one still showing.
            entrance.restart()
            host.shown = true
        } else {
            host.shown = false
        }
    }

    Component.onCompleted: take()

    Connections {
        target: Toaster
        function onCurrentChanged() { host.take() }
    }

    // The host stays where it is declared, so it always knows its window; the layer hangs
    // above the window's overlay, which holds the popups and sheets (its z is 1000001).
    Item {
        id: layer
        objectName: "toastLayer"
        parent: host.Window.contentItem
        anchors.fill: parent
        z: 2000000
        enabled: false

        ToastCapsule {
            id: capsule
            objectName: "toastCapsule"

            readonly property real topMargin: CYSpacing.xl

            text: host.text
            icon: host.icon
            danger: host.danger
            // The panel the toast hangs in is 640 wide, less 16 on each side.
            maximumWidth: Math.max(0, Math.min(608, layer.width - 32))
            x: Math.round((layer.width - width) / 2)
            y: host.shown ? topMargin : -height - 8
            opacity: host.shown ? 1 : 0
            visible: opacity > 0

            Behavior on y {
                enabled: !entrance.running
                NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
            }
            Behavior on opacity {
                enabled: !entrance.running
                NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
            }

            ParallelAnimation {
                id: entrance
                NumberAnimation {
                    target: capsule; property: "y"
                    from: -capsule.height - 8; to: capsule.topMargin
                    duration: 320; easing.type: Easing.OutBack; easing.overshoot: 0.8
                }
                NumberAnimation { target: capsule; property: "opacity"; from: 0; to: 1; duration: 200 }
            }
        }
    }
}
