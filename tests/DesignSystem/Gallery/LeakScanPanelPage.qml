import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The leak-scan panel in its faces, over a vault with two exposed keys: no access, idle with
// a history, an automatic run (the badge, the button waiting), a manual run at 42 % with a
// chip in every state and a long path cut in its middle, and a result with findings.
PageFrame {
    title: "Leak-scan panel"

    Grid {
        columns: 2
        columnSpacing: 20
        rowSpacing: 20

        Repeater {
            model: ["noAccess", "idle", "autoScan", "manualScan", "result"]
            delegate: Column {
                id: face
                required property string modelData
                spacing: 6

                CYText {
                    text: face.modelData
                    font: CYFont.appText(12, Font.Bold)
                    color: CYColor.inkSecondary
                }
                LeakScanPanel {
                    width: 500
                    model: GalleryVaults.scanPanel(face.modelData)
                }
            }
        }
    }
}
