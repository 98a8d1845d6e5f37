import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The whole window while the application is locked: the sleeping mascot, how the vault
// opens on this computer, one button that asks for it, and a warning when the computer
// cannot authenticate its user. It tries once by itself each time it appears.
Item {
    id: screen

    readonly property alias model: lockModel

    LockViewModel {
        id: lockModel
    }

    Component.onCompleted: lockModel.appeared()

    Rectangle {
        anchors.fill: parent
        color: CYColor.background
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: CYSpacing.page
        anchors.rightMargin: CYSpacing.page
        spacing: CYSpacing.xxxl

        Item {
            Layout.fillHeight: true
        }

        BeChot {
            objectName: "lockMascot"
            Layout.alignment: Qt.AlignHCenter
            mood: BeChot.Sleepy
            size: screen.CYLayout.isWide ? 150 : 120
            implicitWidth: size
            implicitHeight: size
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.sm

            CYText {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("rovudova.")
                font: CYFont.display(34, Font.Bold) // one-off: the wordmark
            }

            CYText {
                objectName: "lockTitle"
                Layout.fillWidth: true
                text: L10n.fill(qsTr("Kho khoá đang ngủ. Mở bằng %@ để dùng key của bạn."), [lockModel.biometryName])
                color: CYColor.inkSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }

        CYPillButton {
            id: unlockButton
            objectName: "unlockButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 320
            kind: CYPillButtonStyle.Accent
            text: qsTr("Mở khoá")
            enabled: !lockModel.trying
            Accessible.name: text
            onClicked: lockModel.unlock()

            contentItem: CYPillLabel {
                button: unlockButton
                symbol: lockModel.biometrySymbol
            }
        }

        CYKeyboardShortcut {
            button: unlockButton
            action: CYKeyboardShortcut.DefaultAction
        }

        Rectangle {
            objectName: "noPasswordWarning"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            visible: !lockModel.canAuthenticate
            implicitWidth: warningRow.implicitWidth + 28
            implicitHeight: warningRow.implicitHeight + 16
            radius: height / 2
            color: CYColor.dangerTint

            Row {
                id: warningRow
                anchors.centerIn: parent
                spacing: CYSpacing.xs

                CYIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "exclamationmark.triangle.fill"
                    size: 12
                    color: CYColor.onDangerTint
                }

                CYText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Máy chưa đặt mật khẩu — hãy bật để bảo vệ kho")
                    font: CYFont.appCaption
                    color: CYColor.onDangerTint
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            id: tagline
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: CYSpacing.huge
            spacing: CYSpacing.xs

            CYIcon {
                id: shield
                name: "lock.shield"
                size: 12
                color: CYColor.inkSecondary
            }

            CYText {
                Layout.maximumWidth: screen.width - 56 - shield.width - tagline.spacing
                text: qsTr("Mã hoá AES-256 trên máy · đám mây riêng của bạn · không máy chủ nào khác")
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
