import QtQuick
import Rovudova.Design

// The end of the settings' right column: "Xem hướng dẫn nhanh" at its leading edge, then the
// footer centred in the column.
Column {
    id: footer

    signal openGuide()

    spacing: CYSpacing.xxl

    CYPillButton {
        objectName: "settings.guide"
        kind: CYPillButtonStyle.Outline
        symbol: "book.pages"
        text: qsTr("Xem hướng dẫn nhanh")
        onClicked: footer.openGuide()
    }

    CYText {
        width: footer.width
        text: qsTr("Rovudova 1.0 · Mọi dữ liệu nằm trên thiết bị của bạn.")
        font: CYFont.appCaption
        color: CYColor.inkSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
