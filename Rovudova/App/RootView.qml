import QtQuick
import QtQuick.Layouts
import Rovudova.App
import Rovudova.Design

// The unlocked window: the sidebar, a thin divider and the selected tab's screen. The same
// layout at every width; the screens get the default layout values with the system bars on.
Item {
    id: view

    readonly property alias model: rootModel
    readonly property string tab: rootModel.tab
    // The sheet on screen: "" (none), "quickSave" or "guide".
    readonly property string sheet: ""

    RootViewModel {
        id: rootModel
    }

    MacSidebarModel {
        id: sidebarModel
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        MacSidebar {
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            rootModel: rootModel
            sidebarModel: sidebarModel
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: CYColor.line
            opacity: 0.6
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // A tab whose screen does not exist yet shows an empty page. A new tab replaces
            // the screen, so its own state starts afresh.
            Loader {
                objectName: "tabContent"
                anchors.fill: parent
                anchors.topMargin: 20
                CYLayout.systemBars: true
                source: ScreenCatalog.url(rootModel.tabScreen)
            }
        }
    }
}
