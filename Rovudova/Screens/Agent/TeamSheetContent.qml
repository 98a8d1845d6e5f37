import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The team sheet's face over any object with a TeamSheetModel's properties and invokables
// (the gallery gives samples): the sleepy "team gone" face, or the header with the owner's
// menu, the rename row, the owner's invitation section, the members, the keys, the error
// line and the footer "Xoá nhóm"/"Rời nhóm".
Item {
    id: content

    required property var model
    // The owner's invitation section (its heading and card), made only for the owner; none:
    // nothing in its place.
    property Component inviteSection: null

    implicitWidth: 560
    implicitHeight: 680

    // The teams are gone from this computer: nothing is loaded, only "Đóng".
    Rectangle {
        objectName: "teamSheet.gone"
        anchors.fill: parent
        visible: content.model.teamGone
        color: CYColor.background

        ColumnLayout {
            anchors.centerIn: parent
            spacing: CYSpacing.lg

            BeChot {
                Layout.alignment: Qt.AlignHCenter
                mood: BeChot.Sleepy
                size: 70
            }
            CYText {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Nhóm không còn trên máy này")
                font: CYFont.displayHeadline
                color: CYColor.ink
            }
            CYPillButton {
                objectName: "teamSheet.goneClose"
                Layout.alignment: Qt.AlignHCenter
                kind: CYPillButtonStyle.Outline
                text: qsTr("Đóng")
                onClicked: content.model.close()
            }
        }
    }

    CYSheetScaffold {
        id: scaffold
        anchors.fill: parent
        visible: !content.model.teamGone
        showsFooter: true

        header: CYSheetHeader {
            mood: BeChot.Happy
            title: content.model.title
            subtitle: content.model.subtitle
            onClose: content.model.close()

            // Its rows named by their action, so the UI test host finds them.
            CYRowsMenu {
                id: headerMenu
                objectName: "teamSheet.headerMenu"
                visible: content.model.isOwner
                menuWidth: 250
                Accessible.name: qsTr("Thêm")
                rows: () => content.model.headerMenu()
                namePrefix: "teamSheet.header."
                onActivated: entry => content.model.headerAction(entry.action)

                contentItem: CYMenuFace {
                    size: 36
                    symbolSize: 14
                    fill: CYColor.line
                }
            }
        }

        RowLayout {
            objectName: "teamSheet.renameRow"
            visible: content.model.renaming
            Layout.fillWidth: true
            spacing: CYSpacing.sm

            CYInputField {
                id: nameField
                objectName: "teamSheet.nameField"
                Layout.fillWidth: true
                title: qsTr("Tên nhóm")
                prompt: content.model.title
                text: content.model.newName
                onEdited: value => content.model.newName = value
                onSubmitted: content.model.commitRename()
            }
            CYPillButton {
                objectName: "teamSheet.saveName"
                kind: CYPillButtonStyle.Primary
                compact: true
                text: qsTr("Lưu")
                enabled: content.model.canSaveName
                onClicked: content.model.commitRename()
            }
        }

        Loader {
            objectName: "teamSheet.inviteSlot"
            Layout.fillWidth: true
            active: content.model.isOwner && content.inviteSection !== null
            visible: active
            sourceComponent: content.inviteSection
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.sm

            CYSection {
                title: qsTr("Thành viên nhóm")
            }
            Rectangle {
                objectName: "teamSheet.members"
                Layout.fillWidth: true
                implicitHeight: members.implicitHeight + 8
                radius: CYRadius.section
                color: CYColor.surface

                Column {
                    id: members
                    y: 4
                    width: parent.width

                    RowLayout {
                        visible: content.model.membersLoading
                        x: 16
                        width: members.width - 32
                        height: visible ? implicitHeight + 32 : 0

                        CYSpinner {
                            size: 13
                        }
                        CYText {
                            Layout.fillWidth: true
                            text: qsTr("Đang tải từ đám mây…")
                            font: CYFont.appFootnoteRegular
                            color: CYColor.inkSecondary
                        }
                    }

                    Repeater {
                        model: content.model.memberRows

                        delegate: TeamMemberRow {
                            required property var modelData
                            width: parent ? parent.width : 0
                            row: modelData
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.sm

            CYSection {
                title: qsTr("Key của nhóm")
            }
            Rectangle {
                objectName: "teamSheet.keys"
                Layout.fillWidth: true
                implicitHeight: keys.implicitHeight + 8
                radius: CYRadius.section
                color: CYColor.surface

                Column {
                    id: keys
                    y: 4
                    width: parent.width

                    CYText {
                        objectName: "teamSheet.emptyKeys"
                        visible: content.model.keyRows.length === 0
                        width: keys.width
                        padding: CYSpacing.xxl
                        text: content.model.emptyKeysText
                        font: CYFont.appFootnoteRegular
                        color: CYColor.inkSecondary
                        wrapMode: Text.Wrap
                    }

                    Repeater {
                        model: content.model.keyRows

                        delegate: TeamKeyRow {
                            required property var modelData
                            width: parent ? parent.width : 0
                            row: modelData
                        }
                    }
                }
            }
        }

        CYText {
            objectName: "teamSheet.error"
            visible: content.model.error !== ""
            Layout.fillWidth: true
            text: content.model.error
            font: CYFont.appFootnoteSemibold
            color: CYColor.dangerText
            wrapMode: Text.Wrap
        }

        footer: CYPillButton {
            objectName: "teamSheet.deleteOrLeave"
            kind: CYPillButtonStyle.Outline
            text: content.model.deleteAction
            onClicked: content.model.askDeleteTeam()
        }
    }
}
