import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The top of the AI-applications card: the offer to connect everything, or, once connected,
// how many applications are connected with the buttons to update and to disconnect.
Item {
    id: card

    // The screen's AgentScreenModel, or an object with the same properties.
    required property var model
    readonly property bool connected: model.cardState !== "notConnected"

    implicitHeight: connected ? summary.implicitHeight : intro.implicitHeight

    ColumnLayout {
        id: intro
        objectName: "agent.intro"
        width: card.width
        visible: !card.connected
        spacing: 12

        CYText {
            Layout.fillWidth: true
            text: card.model.introText
            font: CYFont.appFootnoteRegular
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
        }

        CYPillButton {
            id: connectButton
            objectName: "agent.connectAll"
            text: qsTr("Kết nối tất cả")
            kind: CYPillButtonStyle.Primary
            contentItem: CYPillLabel { button: connectButton; symbol: "sparkles" }
            onClicked: card.model.connectAll()
        }
    }

    RowLayout {
        id: summary
        objectName: "agent.summary"
        width: card.width
        visible: card.connected
        spacing: 10

        CYIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: "checkmark.circle.fill"
            size: 18
            color: CYColor.success
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 3

            CYText {
                objectName: "agent.summaryTitle"
                Layout.fillWidth: true
                text: card.model.cardTitle
                font: CYFont.appBodyBold
                wrapMode: Text.Wrap
            }
            CYText {
                Layout.fillWidth: true
                text: card.model.cardDetail
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
            }
        }

        Item {
            Layout.preferredWidth: 8
        }

        CYPillButton {
            objectName: "agent.update"
            Layout.alignment: Qt.AlignTop
            text: qsTr("Cập nhật")
            kind: CYPillButtonStyle.Outline
            compact: true
            onClicked: card.model.updateConnections()
        }

        // A plain button: only its text.
        CYPlainButton {
            id: disconnect
            objectName: "agent.disconnect"
            Layout.alignment: Qt.AlignTop
            implicitHeight: 40
            horizontalPadding: 4
            text: qsTr("Ngắt")
            font: CYFont.appCaptionSemibold
            onClicked: card.model.disconnectAll()
        }
    }
}
