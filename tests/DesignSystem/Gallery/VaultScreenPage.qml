import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Vault

// The vault screen four ways: wide with a key selected, wide on an empty vault (the empty
// detail), narrow with the list, narrow with a key's page over it.
PageFrame {
    title: "Vault screen"

    Column {
        spacing: 16

        Repeater {
            model: [
                { label: "wide, selected", vault: "seeded", selected: "OpenAI production", width: 1100, push: "" },
                { label: "wide, empty vault", vault: "empty", selected: "", width: 1000, push: "" },
            ]

            Rectangle {
                id: wideFrame
                required property var modelData
                width: wideFrame.modelData.width
                height: 720
                color: CYColor.background
                border.width: 1
                border.color: CYColor.line
                CYLayout.systemBars: true
                CYLayout.isWide: true
                CYLayout.layoutWidth: wideFrame.width

                VaultView {
                    anchors.fill: parent
                    anchors.margins: 1
                    screen: GalleryVaults.screen(wideFrame.modelData.vault, wideFrame.modelData.selected)
                    listModel: GalleryVaults.list(wideFrame.modelData.vault)
                }
            }
        }

        Row {
            spacing: 16

            Repeater {
                model: [
                    { label: "narrow, list", push: "" },
                    { label: "narrow, detail", push: "Stripe billing" },
                ]

                Rectangle {
                    id: narrowFrame
                    required property var modelData
                    width: 440
                    height: 820
                    color: CYColor.background
                    border.width: 1
                    border.color: CYColor.line
                    CYLayout.systemBars: true
                    CYLayout.isWide: false
                    CYLayout.layoutWidth: narrowFrame.width

                    VaultView {
                        anchors.fill: parent
                        anchors.margins: 1
                        // A key asked for before the screen came: its page is pushed.
                        screen: GalleryVaults.screen("seeded", narrowFrame.modelData.push)
                        listModel: GalleryVaults.list("seeded")
                    }
                }
            }
        }
    }
}
