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
        spacing: CYSpacing.lg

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

    // The buttons go under the lines when beside them they would squeeze the lines into a
    // narrow column (the two-column agent screen at the narrowest window).
    GridLayout {
        id: summary
        objectName: "agent.summary"
        readonly property bool stacked: width - 18 - actions.implicitWidth - 2 * columnSpacing < 220
        width: card.width
        visible: card.connected
        columns: 3
        columnSpacing: CYSpacing.md
        rowSpacing: CYSpacing.md

        CYIcon {
            Layout.row: 0
            Layout.column: 0
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: CYSpacing.xxxs
            name: "checkmark.circle.fill"
            size: 18
            color: CYColor.success
        }

        ColumnLayout {
            Layout.row: 0
            Layout.column: 1
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: CYSpacing.xxxs

            CYText {
                objectName: "agent.summaryTitle"
                Layout.fillWidth: true
                text: card.model.cardTitle
                font: CYFont.appBodyBold
                wrapMode: Text.Wrap
            }
            CYText {
                objectName: "agent.summaryDetail"
                Layout.fillWidth: true
                text: card.model.cardDetail
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
            }
        }

        RowLayout {
            id: actions
            objectName: "agent.summaryActions"
            Layout.row: summary.stacked ? 1 : 0
            Layout.column: summary.stacked ? 1 : 2
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: summary.stacked ? 0 : CYSpacing.sm
            spacing: CYSpacing.md

            CYPillButton {
                objectName: "agent.update"
                text: qsTr("Cập nhật")
                kind: CYPillButtonStyle.Outline
                compact: true
                onClicked: card.model.updateConnections()
            }

            // A plain button: only its text.
            CYPlainButton {
                id: disconnect
                objectName: "agent.disconnect"
                implicitHeight: CYControl.compactPill
                horizontalPadding: CYSpacing.xxs
                text: qsTr("Ngắt")
                font: CYFont.appCaptionSemibold
                onClicked: card.model.disconnectAll()
            }
        }
    }
}
