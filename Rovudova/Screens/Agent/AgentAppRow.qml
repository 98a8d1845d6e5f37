import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// One AI application of the agent screen: its symbol, name and how it gets the keys, and its
// state on this computer. Its tooltip says where its files are. A row of the list's model.
ColumnLayout {
    id: row

    required property string appId
    required property string name
    required property string icon
    required property string detail
    required property string how
    required property bool connected
    required property bool dimmed
    required property string stateText
    required property bool last

    objectName: "agent.app." + appId
    spacing: 0

    RowLayout {
        id: content
        Layout.fillWidth: true
        Layout.topMargin: CYSpacing.md
        Layout.bottomMargin: CYSpacing.md
        spacing: CYSpacing.lg

        HoverHandler {
            id: hover
        }
        CYToolTip {
            text: row.detail
            visible: hover.hovered
        }

        Rectangle {
            id: appIcon
            implicitWidth: 36
            implicitHeight: 36
            radius: width / 2
            color: CYColor.line
            opacity: row.dimmed ? 0.45 : 1

            CYIcon {
                anchors.centerIn: parent
                name: row.icon
                size: 15
                color: CYColor.ink
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.xxxs

            CYText {
                objectName: "agent.appName"
                Layout.fillWidth: true
                text: row.name
                font: CYFont.appCalloutBold
                opacity: row.dimmed ? 0.5 : 1
                elide: Text.ElideRight
            }
            // Beside a state it may need a second line at the narrowest window.
            CYText {
                objectName: "agent.appHow"
                Layout.fillWidth: true
                text: row.how
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Item {
            Layout.preferredWidth: 8
        }

        Row {
            objectName: "agent.appState"
            // Never squeezed by a long name or line beside it: those elide instead, and the
            // state is not drawn over them.
            Layout.minimumWidth: implicitWidth
            visible: row.stateText.length > 0
            spacing: CYSpacing.xxs

            CYIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.connected
                name: "checkmark.circle.fill"
                size: 12
                color: CYColor.success
            }
            CYText {
                anchors.verticalCenter: parent.verticalCenter
                text: row.stateText
                font: CYFont.appCaptionSemibold
                color: row.connected ? CYColor.success : CYColor.inkSecondary
            }
        }
    }

    Rectangle {
        objectName: "agent.appDivider"
        Layout.fillWidth: true
        // Under the name, past the symbol.
        Layout.leftMargin: appIcon.width + content.spacing
        implicitHeight: 1
        visible: !row.last
        color: CYColor.line
    }
}
