import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The section "Cầu nối cy & MCP": whether the bridge runs and its switch, the MCP applications
// and sessions, how long an approval is remembered, and the cy tool's installation. `model`
// is the screen's BridgeSectionModel (the gallery hands it an object with the same properties).
Column {
    id: section
    objectName: "agent.bridgeSection"

    required property var model

    spacing: CYSpacing.sm

    CYSection {
        title: qsTr("Cầu nối cy & MCP")
    }

    CYCard {
        width: section.width
        style: CYCardStyle.Surface
        radius: CYRadius.section
        padding: CYSpacing.xxl

        ColumnLayout {
            spacing: CYSpacing.lg

            RowLayout {
                objectName: "agent.bridgeHeader"
                Layout.fillWidth: true
                spacing: CYSpacing.sm

                Rectangle {
                    objectName: "agent.bridgeDot"
                    implicitWidth: 10
                    implicitHeight: 10
                    radius: width / 2
                    color: section.model.running ? CYColor.mint : CYColor.danger
                }
                CYText {
                    Layout.fillWidth: true
                    text: section.model.statusText
                    font: CYFont.appBodyBold
                }
                CYSwitch {
                    objectName: "agent.bridgeSwitch"
                    Accessible.name: qsTr("Cầu nối cy & MCP")
                    checked: section.model.bridgeOn
                    onActivated: value => section.model.setBridgeOn(value)
                }
            }

            CYText {
                objectName: "agent.bridgeError"
                Layout.fillWidth: true
                visible: text.length > 0
                text: section.model.lastError
                font: CYFont.appCaption
                color: CYColor.dangerText
                wrapMode: Text.Wrap
            }

            RowLayout {
                objectName: "agent.mcpStatus"
                Layout.fillWidth: true
                spacing: CYSpacing.md

                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: CYSpacing.xxxs
                    implicitWidth: tag.implicitWidth + 14
                    implicitHeight: tag.implicitHeight + 4
                    radius: height / 2
                    color: CYColor.lilac

                    CYText {
                        id: tag
                        anchors.centerIn: parent
                        text: "MCP"
                        font: CYFont.appMicroBold
                        color: CYColor.onLilac
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: CYSpacing.xxxs

                    CYText {
                        objectName: "agent.mcpApps"
                        Layout.fillWidth: true
                        text: section.model.mcpAppsText
                        font: CYFont.appFootnoteSemibold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    CYText {
                        objectName: "agent.mcpSessions"
                        Layout.fillWidth: true
                        text: section.model.sessionText
                        font: CYFont.appCaption
                        color: CYColor.inkSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }

            AgentDivider {
                Layout.topMargin: 0
                Layout.bottomMargin: 0
            }

            RowLayout {
                objectName: "agent.approvalMemory"
                Layout.fillWidth: true
                spacing: CYSpacing.md

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.rightMargin: CYSpacing.sm
                    spacing: CYSpacing.xxxs

                    CYText {
                        text: qsTr("Nhớ lần duyệt")
                        font: CYFont.appFootnoteSemibold
                    }
                    CYText {
                        objectName: "agent.approvalSubtitle"
                        Layout.fillWidth: true
                        text: section.model.approvalSubtitle
                        font: CYFont.appCaption
                        color: CYColor.inkSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }

                CYSelect {
                    objectName: "agent.approvalMinutes"
                    options: [
                        { value: 0, title: qsTr("Mỗi lần"), icon: "hand.raised.fill" },
                        { value: 5, title: qsTr("5 phút") },
                        { value: 15, title: qsTr("15 phút") },
                        { value: 60, title: qsTr("60 phút") }
                    ]
                    selection: section.model.approvalMinutes
                    onActivated: value => section.model.setApprovalMinutes(value)
                }
            }

            CYPlainButton {
                id: forget
                objectName: "agent.forgetApprovals"
                text: qsTr("Quên các lần đã duyệt")
                font: CYFont.appCaptionSemibold
                onClicked: section.model.forgetApprovals()
            }

            AgentDivider {
                Layout.topMargin: 0
                Layout.bottomMargin: 0
            }

            RowLayout {
                objectName: "agent.cliRow"
                Layout.fillWidth: true
                spacing: CYSpacing.md

                CYPillButton {
                    id: install
                    objectName: "agent.installCy"
                    text: section.model.installLabel
                    kind: section.model.installedPath.length > 0 ? CYPillButtonStyle.Outline : CYPillButtonStyle.Primary
                    compact: true
                    contentItem: CYPillLabel { button: install; symbol: "terminal" }
                    onClicked: section.model.installCLI()
                }

                RowLayout {
                    objectName: "agent.cyPath"
                    Layout.fillWidth: true
                    visible: section.model.installedPath.length > 0
                    spacing: CYSpacing.xxs

                    CYIcon {
                        name: "checkmark.circle.fill"
                        size: 12
                        color: CYColor.success
                    }
                    CYText {
                        Layout.fillWidth: true
                        text: section.model.installedPathShown
                        font: CYFont.appCaptionSemibold
                        color: CYColor.success
                        elide: Text.ElideMiddle
                    }
                }
            }

            CYReveal {
                objectName: "agent.terminalReveal"
                Layout.fillWidth: true
                title: qsTr("Cài bằng terminal")

                ColumnLayout {
                    width: parent.width
                    spacing: CYSpacing.md

                    CYPillButton {
                        id: copy
                        objectName: "agent.copyTerminalCommand"
                        kind: CYPillButtonStyle.Outline
                        compact: true
                        text: qsTr("Chép lệnh")
                        confirms: true
                        contentItem: CYPillLabel { button: copy; symbol: "doc.on.doc" }
                        onClicked: section.model.copyTerminalCommand()
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: command.implicitHeight + 24
                        radius: CYRadius.medium
                        color: CYColor.line

                        CYSelectableText {
                            id: command
                            objectName: "agent.terminalCommand"
                            x: 12
                            y: 12
                            width: parent.width - 24
                            text: section.model.terminalCommand
                            font: CYFont.monoSmall
                        }
                    }
                }
            }
        }
    }
}
