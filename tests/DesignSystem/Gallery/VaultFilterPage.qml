import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Vault

// The vault list's filter: the popover open over a vault with two teams, a kind and a team
// chosen (both chips, the lilac button); and a team left while chosen (its chip by key).
PageFrame {
    title: "Vault filter"

    Row {
        spacing: 16

        Rectangle {
            width: 440
            height: 760
            color: CYColor.background
            border.width: 1
            border.color: CYColor.line

            VaultListView {
                anchors.fill: parent
                anchors.margins: 1
                CYLayout.systemBars: true
                routes: false
                model: GalleryVaults.list("twoTeams", "apiKey", "owner/zone-a", true)
            }
        }

        Rectangle {
            width: 440
            height: 760
            color: CYColor.background
            border.width: 1
            border.color: CYColor.line

            VaultListView {
                anchors.fill: parent
                anchors.margins: 1
                CYLayout.systemBars: true
                routes: false
                model: GalleryVaults.list("twoTeams", "all", "owner/zone-gone", false)
            }
        }
    }
}
