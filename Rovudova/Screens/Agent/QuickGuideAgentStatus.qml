import QtQuick
import Rovudova.Design

// The agents page's connect step: which AI applications are connected, or the button that
// connects them (the home folder, then cy when it is missing). It follows the connection as
// it changes, without leaving the page.
Item {
    id: status
    objectName: "guide.agent"

    // A QuickGuideModel.
    property var model: null
    readonly property bool connected: status.model ? status.model.agentConnected : false

    implicitWidth: status.connected ? label.implicitWidth : connectButton.implicitWidth
    implicitHeight: status.connected ? label.implicitHeight : connectButton.implicitHeight

    Row {
        id: label
        objectName: "guide.agentLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: status.connected
        spacing: 6

        CYIcon {
            y: 1
            name: "checkmark.circle.fill"
            size: 14
            color: CYColor.success
        }
        CYText {
            width: Math.min(implicitWidth, 380)
            text: status.model ? status.model.agentLabel : ""
            font: CYFont.appText(13, Font.DemiBold)
            color: CYColor.success
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    CYPillButton {
        id: connectButton
        objectName: "guide.connectAgents"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !status.connected
        text: qsTr("Kết nối agent")
        kind: CYPillButtonStyle.Primary
        compact: true
        focusPolicy: Qt.NoFocus
        contentItem: CYPillLabel { button: connectButton; symbol: "sparkles" }
        onClicked: if (status.model) status.model.connectAgents()
    }
}
