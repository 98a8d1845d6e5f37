import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Vault

// The vault's rows: every kind, a favourite with its team chip, every health level, the first
// row selected; then the kind tiles at the sizes the screens use (46, 42, 40).
PageFrame {
    title: "Secret rows and kind tiles"

    Column {
        width: 560
        spacing: 10

        Repeater {
            model: GalleryVaults.rows

            SecretRow {
                required property var modelData
                required property int index
                width: 560
                secret: modelData
                selected: index === 0
            }
        }
    }

    Repeater {
        model: [46, 42, 40]

        Row {
            id: tiles
            required property int modelData
            spacing: 12

            Repeater {
                model: [
                    { kind: "apiKey", service: "google", size: tiles.modelData },
                    { kind: "apiKey", service: "acme", size: tiles.modelData },
                    { kind: "token", service: "github", size: tiles.modelData },
                    { kind: "token", service: "", size: tiles.modelData },
                    { kind: "password", service: "", size: tiles.modelData },
                    { kind: "sshKey", service: "ssh", size: tiles.modelData },
                    { kind: "other", service: "", size: tiles.modelData },
                ]

                KindTile {
                    required property var modelData
                    kind: modelData.kind
                    service: modelData.service
                    size: modelData.size
                }
            }
        }
    }
}
