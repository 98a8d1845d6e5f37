import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// What the vault screen's detail pane shows while no stored key is selected: the mascot and
// a hint towards the list and its add button, centred in the pane.
Item {
    id: empty
    objectName: "emptyDetail"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(340, empty.width - 32)
        spacing: CYSpacing.xxl

        BeChot {
            Layout.alignment: Qt.AlignHCenter
            mood: BeChot.Proud
            size: 110
        }

        CYText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Chọn một key bên trái")
            font: CYFont.displayHeadline
            color: CYColor.ink
            wrapMode: Text.Wrap
        }

        CYText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Hoặc nhấn + để lưu key vừa tạo. Bé Chốt sẽ tự nhận diện dịch vụ và tên biến.")
            font: CYFont.appBody
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
        }
    }
}
