import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The owner's "Mời người" section of the team sheet, over any object with a TeamSheetModel's
// invitation properties and invokables (the gallery gives samples): the sharing dialog's
// button, the invitation lifetime, and while the header menu opened it the form by contact
// with its role line and the last invitation's result (send by mail or message, copy the link).
//   TeamSheetContent { inviteSection: Component { TeamInviteSection { model: sheetModel } } }
ColumnLayout {
    id: section

    required property var model

    objectName: "teamSheet.invite"
    spacing: CYSpacing.sm

    CYSection {
        title: qsTr("Mời người")
    }

    CYCard {
        Layout.fillWidth: true
        style: CYCardStyle.Surface
        radius: CYRadius.section
        padding: CYSpacing.xxl

        ColumnLayout {
            spacing: CYSpacing.md

            CYPillButton {
                id: shareButton
                objectName: "teamSheet.openShareSheet"
                kind: CYPillButtonStyle.Primary
                text: qsTr("Mời…")
                symbol: "person.badge.plus"
                busy: section.model.preparingShare
                enabled: section.model.canOpenShareSheet
                onClicked: section.model.openShareSheet()

                // Over the button even while it is disabled (a disabled button has no hover).
                HoverHandler {
                    id: shareHover
                }
                CYToolTip {
                    text: qsTr("Mở bảng chia sẻ: mời bằng email hoặc số điện thoại, chép link, chọn quyền xem / sửa")
                    visible: shareHover.hovered
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: CYSpacing.md

                CYText {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: qsTr("Email hoặc link · người nhận bấm là vào nhóm")
                    font: CYFont.appCaption
                    color: CYColor.inkSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                Item {
                    Layout.minimumWidth: 8
                }

                RowLayout {
                    spacing: CYSpacing.xs

                    HoverHandler {
                        id: daysHover
                    }
                    CYToolTip {
                        text: qsTr("Người được mời chưa chấp nhận sau thời gian này thì tự gỡ, link hết tác dụng")
                        visible: daysHover.hovered
                    }

                    CYText {
                        text: qsTr("Hết hạn sau")
                        font: CYFont.appCaption
                        color: CYColor.inkSecondary
                    }
                    CYSelect {
                        objectName: "teamSheet.inviteDays"
                        options: section.model.inviteDaysOptions()
                        selection: section.model.inviteDays
                        onActivated: value => section.model.setInviteDays(value)
                    }
                }
            }

            ColumnLayout {
                objectName: "teamSheet.inviteForm"
                visible: section.model.showManualInvite
                Layout.fillWidth: true
                Layout.topMargin: CYSpacing.xxs
                spacing: CYSpacing.sm

                RowLayout {
                    Layout.fillWidth: true
                    spacing: CYSpacing.sm

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 40
                        radius: height / 2
                        // The field's own fill: secondary ink on `line` stays under 4.5:1.
                        color: CYColor.softFill

                        TextInput {
                            id: contactField
                            objectName: "teamSheet.contact"
                            anchors.fill: parent
                            anchors.leftMargin: CYSpacing.xl
                            anchors.rightMargin: CYSpacing.xl
                            verticalAlignment: TextInput.AlignVCenter
                            font: CYFont.appBodySemibold
                            color: CYColor.ink
                            selectionColor: CYColor.mint
                            selectedTextColor: CYColor.onMint
                            selectByMouse: true
                            clip: true
                            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                            Accessible.name: qsTr("Email hoặc số điện thoại của tài khoản")
                            text: section.model.contact
                            onTextEdited: section.model.contact = contactField.text
                            // Return needs only a contact that is not blank (the model's rule).
                            onAccepted: section.model.invite()

                            CYPlaceholder {
                                objectName: "teamSheet.contactPlaceholder"
                                verticalAlignment: Text.AlignVCenter
                                text: qsTr("Email hoặc số điện thoại của tài khoản")
                            }
                        }
                    }

                    CYSelect {
                        objectName: "teamSheet.inviteRole"
                        options: section.model.inviteRoleOptions()
                        selection: section.model.inviteRole
                        onActivated: value => section.model.inviteRole = value
                    }

                    CYPillButton {
                        id: inviteButton
                        objectName: "teamSheet.sendInvite"
                        kind: CYPillButtonStyle.Accent
                        compact: true
                        Layout.minimumWidth: 72
                        // While inviting, the spinner alone.
                        text: section.model.inviting ? "" : qsTr("Mời")
                        Accessible.name: qsTr("Mời")
                        busy: section.model.inviting
                        enabled: section.model.canInvite
                        onClicked: section.model.invite()
                    }
                }

                CYText {
                    objectName: "teamSheet.roleLine"
                    Layout.fillWidth: true
                    leftPadding: CYSpacing.xxs
                    rightPadding: CYSpacing.xxs
                    text: section.model.roleLine
                    font: CYFont.appCaption
                    color: CYColor.inkSecondary
                    wrapMode: Text.Wrap
                }

                Rectangle {
                    objectName: "teamSheet.inviteResult"
                    visible: section.model.lastInvite.link !== undefined
                    Layout.fillWidth: true
                    implicitHeight: result.implicitHeight + 24
                    radius: CYRadius.medium
                    color: Qt.alpha(CYColor.line, 0.6)

                    ColumnLayout {
                        id: result
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: CYSpacing.sm

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: CYSpacing.xs

                            CYIcon {
                                Layout.alignment: Qt.AlignTop
                                name: "checkmark.circle.fill"
                                size: 13
                                color: CYColor.success
                            }
                            CYText {
                                objectName: "teamSheet.inviteLabel"
                                Layout.fillWidth: true
                                text: section.model.lastInvite.label ?? ""
                                font: CYFont.appFootnoteBold
                                color: CYColor.success
                                wrapMode: Text.Wrap
                            }
                        }

                        CYText {
                            Layout.fillWidth: true
                            text: section.model.lastInvite.note ?? ""
                            font: CYFont.appCaptionRegular
                            color: CYColor.inkSecondary
                            wrapMode: Text.Wrap
                        }

                        CYFlow {
                            Layout.fillWidth: true
                            spacing: CYSpacing.sm

                            CYPillButton {
                                objectName: "teamSheet.sendMail"
                                kind: CYPillButtonStyle.Accent
                                compact: true
                                text: qsTr("Gửi qua Mail")
                                symbol: "envelope"
                                onClicked: section.model.sendMail()
                            }

                            CYPillButton {
                                objectName: "teamSheet.sendMessage"
                                kind: CYPillButtonStyle.Outline
                                compact: true
                                text: qsTr("Tin nhắn")
                                symbol: "message"
                                onClicked: section.model.sendMessage()
                            }

                            CYPillButton {
                                objectName: "teamSheet.copyLink"
                                kind: CYPillButtonStyle.Outline
                                compact: true
                                text: qsTr("Chép link")
                                symbol: "link"
                                confirms: true
                                onClicked: section.model.copyInviteLink()
                            }
                        }
                    }
                }
            }
        }
    }
}
