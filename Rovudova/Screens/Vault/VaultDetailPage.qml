import QtQuick
import Rovudova.Design
import Rovudova.Screens.Vault

// A key's page in the narrow vault screen: its back button above the detail.
Item {
    id: pageItem

    required property string secretId
    required property VaultScreenModel screen
    readonly property alias page: detailView

    Rectangle {
        anchors.fill: parent
        color: CYColor.background
    }

    CYIconButton {
        id: back
        objectName: "backButton"
        x: 18
        y: 4
        systemImage: "chevron.left"
        style: CYCardStyle.Outlined
        size: 36
        symbolSize: 16
        label: qsTr("Quay lại")
        onClicked: pageItem.screen.popDetail()
    }

    SecretDetailView {
        id: detailView
        anchors.fill: parent
        anchors.topMargin: back.y + back.height + CYSpacing.xxs
        secretId: pageItem.secretId
        onDeleted: pageItem.screen.detailDeleted()
    }
}
