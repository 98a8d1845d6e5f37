import QtQuick
import Rovudova.App
import Rovudova.Design

// The main window's content: the lock screen while the application is locked, the sidebar
// with the tab screens otherwise (the lock screen fades in over them in 0.2 s and goes at
// once). A change of the stored language
// rebuilds everything below (the repeater's one entry changes), so every text is looked up
// again; the new root view starts on the tab the user was on.
Item {
    id: root

    readonly property alias model: rootModel
    // "lock" or "root": what the window shows (during a fade, what it fades to).
    readonly property string screen: rootModel.locked ? "lock" : "root"
    // The root view on screen, when there is one; set by the layers.
    property Item rootView: null

    AppRootModel {
        id: rootModel
    }

    Component.onCompleted: rootModel.launch()

    Rectangle {
        anchors.fill: parent
        color: CYColor.background
    }

    Repeater {
        model: [{ language: rootModel.languageKey, host: root, model: rootModel }]

        AppRootLayers {
            id: layers
            required property var modelData
            anchors.fill: parent
            host: layers.modelData.host
            model: layers.modelData.model
        }
    }
}
