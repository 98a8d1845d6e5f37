import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The recovery code typed on the other computer, after a wrong code, over a dimmed screen.
PageFrame {
    title: "Nhập mã khôi phục"

    Rectangle {
        width: 560
        height: 400
        color: CYColor.background
        border.color: CYColor.line

        CYSheetHost {
            presented: true

            RecoveryCodeEntrySheet {
                error: qsTranslate("Rovudova", "Mã khôi phục không đúng")
            }
        }
    }
}
