import QtQuick
import Rovudova.App

// The two layers of the window's root, built anew for each language: the root view below,
// the lock screen over it. Locking fades the lock screen in over the content in 0.2 s;
// unlocking takes it away at once, so the first frame after the vault opens draws the list (a
// fade there would only keep the user waiting).
Item {
    id: layers

    // The view whose rootView these layers set, and its model.
    required property Item host
    required property AppRootModel model
    readonly property bool locked: layers.model ? layers.model.locked : true
    // The lock screen alone shows: the content below is out of sight.
    readonly property bool covered: layers.locked && lockLayer.status === Loader.Ready && lockLayer.opacity === 1

    Binding {
        target: layers.host
        property: "rootView"
        value: mainLayer.visible ? mainLayer.item : null
    }

    onCoveredChanged: if (layers.covered) layers.model.coverDrawn(lockLayer)
    Component.onCompleted: if (layers.covered) layers.model.coverDrawn(lockLayer)

    // Shown while unlocked and while the lock screen fades in over it. Behind the lock screen
    // it is built anew once that covers the window, in slices between frames, with the
    // vault's models empty (the vault is not loaded while locked): the unlock only fills
    // them, finishing the build at once where it has not ended yet. Until then it is hidden
    // and disabled: not drawn, marked invisible to assistive technologies, no focus, and what
    // showing it starts (requests for a tab or a sheet, the guide) waits for the unlock.
    Loader {
        id: mainLayer
        objectName: "mainLayer"
        anchors.fill: parent
        active: !layers.locked || lockLayer.opacity < 1 || (layers.model !== null && layers.model.prebuild)
        asynchronous: layers.locked
        visible: !layers.locked || lockLayer.opacity < 1
        enabled: mainLayer.visible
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
