import QtQuick
import QtQuick.Layouts
import Rovudova.App
import Rovudova.Design

// The unlocked window: the sidebar, a thin divider and the selected tab's screen. The same
// layout at every width; the screens are told the width of their own area beside the sidebar
// (wide from CYLayout.wideFrom) with the system bars on.
Item {
    id: view

    readonly property alias model: rootModel
    readonly property string tab: rootModel.tab
    // The sheet on screen: "" (none), "quickSave" or "guide".
    readonly property string sheet: rootModel.sheet

    RootViewModel {
        id: rootModel
    }

    MacSidebarModel {
        id: sidebarModel
    }

    // Built hidden behind the lock screen, it appears once it shows (at the unlock).
    onVisibleChanged: if (view.visible) rootModel.appear()
    Component.onCompleted: if (view.visible) rootModel.appear()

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
            id: tabArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            // A tab whose screen does not exist yet shows an empty page. A new tab replaces
            // the screen, so its own state starts afresh.
            Loader {
                objectName: "tabContent"
                anchors.fill: parent
                anchors.topMargin: CYSpacing.xxxl
                CYLayout.systemBars: true
                // Wide or narrow by the tab's own area, as the screens' two-column pages read
                // it: sized from the window, the vault's detail ran past its right edge.
                CYLayout.isWide: tabArea.width >= CYLayout.wideFrom
                CYLayout.layoutWidth: tabArea.width
                source: ScreenCatalog.url(rootModel.tabScreen)
            }
        }
    }

    // The quick-save editor while the router holds a request. Its screen is handed the
    // request and ends with finished(savedSecret), "" when nothing was saved.
    CYSheetHost {
        id: editorSheet
        objectName: "quickSaveSheet"
        width: 560
        height: 680
        presented: rootModel.sheet === "quickSave"

        Loader {
            id: editor
            // A new request replaces the editor with a fresh one.
            readonly property string requestId: AppRouter.quickSave ? AppRouter.quickSave.id : ""
            active: editorSheet.presented
            source: ScreenCatalog.url("SecretEditorView")
            onRequestIdChanged: if (active) reload()
            onLoaded: editor.item["request"] = AppRouter.quickSave

            function reload() {
                editor.active = false
                editor.active = Qt.binding(() => editorSheet.presented)
            }

            Connections {
                target: editor.item
                ignoreUnknownSignals: true
                function onFinished(savedSecret: string) {
                    rootModel.finishQuickSave(savedSecret)
                }
            }
        }
    }

    // The quick guide while the router asks for it; its close button or Escape ends it (a
    // press outside does not), which counts as read.
    CYSheetHost {
        id: guideSheet
        objectName: "guideSheet"
        width: 560
        height: 520
        presented: rootModel.sheet === "guide"

        Loader {
            id: guide
            active: guideSheet.presented
            source: ScreenCatalog.url("QuickGuideView")

            Connections {
                target: guide.item
                ignoreUnknownSignals: true
                function onClosed() {
                    rootModel.finishGuide()
                }
            }
        }
    }
}
