import QtQuick
import Rovudova.Design
import Rovudova.App
import Rovudova.Screens.Vault
import Rovudova.Screens.Safety

// The Safety tab: on the left the tip, the status hero, the exposed keys, the keys to rotate,
// the all-clear bubble, the disk card and the keys that share a value; on the right the watch
// over the agents' histories and the unsaved keys. Built afresh for every showing, so the
// tip, its hiding and an open rotate sheet start over. The cards of later work (disk,
// leak scan, unsaved keys) are loaded by name and take no place until they exist.
CYColumnsPage {
    id: view
    objectName: "safety.page"
    title: qsTr("An toàn")

    property SafetyModel model: SafetyModel {}

    leading: [
        SecurityTipBanner {
            model: view.model.tips
        },

        SafetyHero {
            title: view.model.heroTitle
            subtitle: view.model.heroSubtitle
            style: view.model.heroStyle
            mood: view.model.heroMood
        },

        SafetyKeySection {
            objectName: "safety.exposedSection"
            visible: view.model.exposedCount > 0
            title: qsTr("Bị lộ · rotate ngay")
            rows: view.model.exposedRows
        },

        SafetyKeySection {
            objectName: "safety.rotateSection"
            visible: view.model.rotateCount > 0
            title: qsTr("Cần rotate")
            rows: view.model.rotateRows
        },

        BeChotBubble {
            objectName: "safety.allClear"
            visible: view.model.allClear
            mood: BeChot.Proud
            text: qsTr("Không key nào cần xử lý. Bé Chốt vẫn canh lịch sử agent giúp bạn.")
        },

        Loader {
            id: diskSlot
            objectName: "safety.diskSlot"
            visible: diskSlot.status === Loader.Ready
            source: ScreenCatalog.url("DiskCard")
        },

        SafetyDuplicatesSection {
            objectName: "safety.duplicatesSection"
            visible: view.model.duplicateLabels.length > 0
            labels: view.model.duplicateLabels
        }
    ]

    trailing: [
        Column {
            objectName: "safety.scanSection"
            // Only where a scanner runs: elsewhere the panel takes no height.
            visible: scanPanel.status === Loader.Ready && scanPanel.implicitHeight > 0
            spacing: CYSpacing.sm

            CYSection {
                title: qsTr("Canh lịch sử AI agent")
            }
            Loader {
                id: scanPanel
                width: parent.width
                source: ScreenCatalog.url("LeakScanPanel")
            }
        },

        Loader {
            id: unsavedSlot
            objectName: "safety.unsavedSlot"
            // From the list's rows, not its `visible`: that one reads false while this slot is
            // hidden, so the slot would never show.
            visible: unsavedSlot.status === Loader.Ready && ((unsavedSlot.item as UnsavedKeyList)?.model.count ?? 0) > 0
            source: ScreenCatalog.url("UnsavedKeyList")
        }
    ]

    // The rotate sheet of the key in `rotating`; its own end (close, Escape, save) clears it.
    RotateSheetHost {
        id: rotateSheet
        objectName: "safety.rotateSheet"
        onPresentedChanged: {
            if (!rotateSheet.presented)
                view.model.rotating = ""
        }
    }
    Connections {
        target: view.model
        function onRotatingChanged() {
            rotateSheet.secretId = view.model.rotating
            rotateSheet.presented = view.model.rotating !== ""
        }
    }
}
