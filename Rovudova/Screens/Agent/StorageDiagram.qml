import QtQuick
import Rovudova.Design

// Where keys live: this computer and the user's own private cloud, joined by end-to-end
// encryption.
Row {
    id: diagram
    objectName: "guide.storageDiagram"

    GuideDiagramNode {
        anchors.verticalCenter: parent.verticalCenter
        symbol: "laptopcomputer.and.iphone"
        title: qsTr("Máy của bạn")
        subtitle: qsTr("Mã hoá & lưu tại đây")
        color: CYColor.mint
        ink: CYColor.onMint
    }

    GuideDiagramLink {
        anchors.verticalCenter: parent.verticalCenter
        width: 84
        caption: qsTr("Mã hoá đầu-cuối")

        Rectangle {
            width: 30
            height: 30
            radius: width / 2
            color: CYColor.surface
            border.width: 1.5
            border.color: CYColor.ink

            CYIcon {
                anchors.centerIn: parent
                name: "lock.fill"
                size: 13
                color: CYColor.ink
            }
        }
    }

    GuideDiagramNode {
        anchors.verticalCenter: parent.verticalCenter
        symbol: "icloud.fill"
        title: qsTr("Đám mây của bạn")
        subtitle: qsTr("Đám mây riêng tư")
        color: CYColor.sky
        ink: CYColor.onSky
    }
}
