import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Vault

// The vault list three ways: a seeded vault with both banners, an empty vault with its
// first-key card, and a search that matches nothing.
PageFrame {
    title: "Vault list"

    Row {
        spacing: 16

        Repeater {
            model: [
                { label: "seeded", empty: false, query: "" },
                { label: "empty vault", empty: true, query: "" },
                { label: "no match", empty: false, query: "zzz" },
            ]

            Rectangle {
                id: frame
                required property var modelData
                width: 440
                height: 820
                color: CYColor.background
                border.width: 1
                border.color: CYColor.line

                VaultListView {
                    anchors.fill: parent
                    anchors.margins: 1
                    CYLayout.systemBars: true
                    model: frame.modelData.empty ? GalleryVaults.emptyList() : ownModel

                    VaultListModel {
                        id: ownModel
                        query: frame.modelData.query
                    }
                }
            }
        }
    }
}
