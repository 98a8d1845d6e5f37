import QtQuick
import Rovudova.Design
import Rovudova.Screens.Vault

// The sheet that offers to install cy, over a dimmed screen at the size of its own texts.
PageFrame {
    title: "Install sheet"

    Rectangle {
        width: 640
        height: 480
        color: CYColor.background
        border.color: CYColor.line

        CYSheetHost {
            presented: true

            CYNeedsInstallSheet {}
        }
    }
}
