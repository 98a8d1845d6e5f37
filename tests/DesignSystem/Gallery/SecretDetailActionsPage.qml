import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Vault

// The detail page's actions, extra fields and exposures: a key with a public and a secret
// field and three exposures (active, dismissed, retired by a rotation), masked and revealed;
// the more menu open for a personal key and for a team key; the read-only notice.
PageFrame {
    title: "Secret detail actions"

    Row {
        spacing: 20

        Repeater {
            model: [
                { name: "Stripe billing", revealed: false, menu: false },
                { name: "Stripe billing", revealed: true, menu: false },
                { name: "Google / Gemini", revealed: false, menu: true },
                { name: "GitHub deploy", revealed: false, menu: true },
                { name: "Stripe kế toán", revealed: false, menu: false },
            ]

            Rectangle {
                id: frame

                required property var modelData

                width: 392
                height: 1180
                color: CYColor.background
                border.color: CYColor.line
                CYLayout.systemBars: true

                SecretDetailView {
                    anchors.fill: parent
                    anchors.margins: 1
                    secretId: GalleryVaults.idOf(frame.modelData.name)
                    menuOpen: frame.modelData.menu
                    Component.onCompleted: model.revealed = frame.modelData.revealed
                }
            }
        }
    }
}
