import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Vault

// The detail page at the narrow width of the main window's tab, for four seeded keys: a fine
// API key, an exposed one, an exposed key of a team this computer may only read (no Rotate),
// and an expiring password with every information row and a note.
PageFrame {
    title: "Secret detail"

    Row {
        spacing: 20

        Repeater {
            model: ["Google / Gemini", "OpenAI production", "Stripe kế toán", "GitHub admin"]

            Rectangle {
                id: frame

                required property string modelData

                width: 392
                height: 860
                color: CYColor.background
                border.color: CYColor.line
                CYLayout.systemBars: true

                SecretDetailView {
                    anchors.fill: parent
                    anchors.margins: 1
                    secretId: GalleryVaults.idOf(frame.modelData)
                }
            }
        }
    }
}
