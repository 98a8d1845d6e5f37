import QtQuick
import Rovudova.App

// The two layers of the window's root, built anew for each language: the lock screen and the
// root view, each loaded while it shows or fades out.
Item {
    id: layers

    // The view whose rootView these layers set, and its model.
    required property Item host
    required property AppRootModel model
    readonly property bool locked: layers.model ? layers.model.locked : true

    Binding {
        target: layers.host
        property: "rootView"
        value: mainLayer.item
    }

    Loader {
        id: lockLayer
        objectName: "lockLayer"
        anchors.fill: parent
        opacity: layers.locked ? 1 : 0
        active: layers.locked || opacity > 0
        visible: active
        source: ScreenCatalog.url("LockView")

        Behavior on opacity {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
    }

    Loader {
        id: mainLayer
        objectName: "mainLayer"
        anchors.fill: parent
        opacity: layers.locked ? 0 : 1
        active: !layers.locked || opacity > 0
        visible: active
        source: Qt.resolvedUrl("RootView.qml")

        Behavior on opacity {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
    }
}
