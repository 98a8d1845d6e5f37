import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The recovery code made on this computer (a fixed fake code), over a dimmed screen.
PageFrame {
    title: "Mã khôi phục"

    Rectangle {
        width: 560
        height: 480
        color: CYColor.background
        border.color: CYColor.line

        CYSheetHost {
            presented: true

            RecoveryCodeSheet {
                groups: ["7K3M", "Q9TZ", "X2PA", "H5VN", "D8WR", "E4YC"]
            }
        }
    }
}
