import QtQuick
import Rovudova.App

// The two layers of the window's root, built anew for each language: the root view below,
// the lock screen over it, each loaded while it shows. Locking fades the lock screen in over
// the content in 0.2 s; unlocking takes it away at once, so the first frame after the vault
// opens draws the list (a fade there would only keep the user waiting).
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

    // Kept while the lock screen fades in over it.
    Loader {
        id: mainLayer
        objectName: "mainLayer"
        anchors.fill: parent
        active: !layers.locked || lockLayer.opacity < 1
        visible: active
        source: Qt.resolvedUrl("RootView.qml")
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
            id: lockFade
            // Only towards the lock: the Behavior learns its target before it decides.
            enabled: lockFade.targetValue > 0
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
    }
}
