import QtQuick
import Rovudova.Design

// The agents page's connect step: which AI applications are connected, or the button that
// connects them (the home folder, then cy when it is missing). A cy that could not be
// installed is said here, in place of the label, above the button that tries again. It
// follows the connection as it changes, without leaving the page.
Item {
    id: status
    objectName: "guide.agent"

    // A QuickGuideModel.
    property var model: null
    readonly property bool connected: status.model ? status.model.agentConnected : false
    readonly property string installError: status.model ? status.model.installError : ""

    implicitWidth: status.connected ? label.implicitWidth : Math.max(failure.shownWidth, connectButton.implicitWidth)
    implicitHeight: status.connected ? label.implicitHeight
                                     : (failure.visible ? failure.implicitHeight + 8 : 0) + connectButton.implicitHeight

    Row {
        id: label
        objectName: "guide.agentLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: status.connected
        spacing: CYSpacing.xs

        CYIcon {
            y: 1
            name: "checkmark.circle.fill"
            size: 14
            color: CYColor.success
        }
        CYText {
            width: Math.min(implicitWidth, 380)
            text: status.model ? status.model.agentLabel : ""
            font: CYFont.appFootnoteSemibold
            color: CYColor.success
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    Row {
        id: failure
        objectName: "guide.installError"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !status.connected && status.installError !== ""
        spacing: CYSpacing.xs

        readonly property real shownWidth: failure.visible ? failure.implicitWidth : 0

        CYIcon {
            y: 1
            name: "xmark.octagon.fill"
            size: 14
            color: CYColor.danger
        }
        CYText {
            // The reason names a folder: it wraps anywhere rather than running off the page.
            width: Math.min(implicitWidth, 420)
            text: status.installError
            font: CYFont.appFootnoteSemibold
            color: CYColor.dangerText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }

    CYPillButton {
        id: connectButton
        objectName: "guide.connectAgents"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        visible: !status.connected
        text: failure.visible ? qsTr("Thử lại") : qsTr("Kết nối agent")
        kind: CYPillButtonStyle.Primary
        compact: true
        enabled: status.model ? !status.model.busy : true
        focusPolicy: Qt.NoFocus
        contentItem: CYPillLabel { button: connectButton; symbol: failure.visible ? "arrow.clockwise" : "sparkles" }
        onClicked: if (status.model) status.model.connectAgents()
    }
}
