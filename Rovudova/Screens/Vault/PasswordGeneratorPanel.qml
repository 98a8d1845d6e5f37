import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The small panel in which the user makes a strong random password: the password with its
// strength, the length and three options (kept in the "pwgen.*" settings), a new password on
// demand, and use(password) when the user takes it. The host closes the panel and uses the
// password. A new panel starts without a password and makes one when it appears; the host may
// hand one in through `value`.
//   PasswordGeneratorPanel { onUse: password => editor.useGeneratedPassword(password) }
// The password is drawn as plain text that cannot be selected: on X11 a selection reaches
// every program at once (the primary selection), unmarked and never cleared.
Rectangle {
    id: panel

    property alias value: generator.value
    readonly property alias generator: generator

    signal use(string password)

    // An option's capsule: checkmark and title, filled in mint while on.
    component OptionChip: CYChip {
        id: chip

        property bool isOn

        signal activated(bool value)

        implicitHeight: CYControl.chip
        symbol: chip.isOn ? "checkmark.circle.fill" : "circle"
        symbolSize: 12
        fill: chip.isOn ? CYColor.mint : CYColor.surface
        ink: chip.isOn ? CYColor.onMint : CYColor.ink
        borderColor: chip.isOn ? CYColor.ink : CYColor.line
        onClicked: chip.activated(!chip.isOn)

        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: chip.isOn
    }

    PasswordGeneratorModel {
        id: generator
    }

    Component.onCompleted: generator.appear()

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 32
    width: 340
    color: CYColor.background

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: CYSpacing.xl

        RowLayout {
            spacing: CYSpacing.sm

            CYIcon {
                name: "wand.and.stars"
                size: 14
            }

            CYText {
                text: qsTr("Tạo mật khẩu mạnh")
                font: CYFont.appBodyBold
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: passwordRow.implicitHeight + 24
            radius: CYRadius.medium
            color: CYColor.softFill

            RowLayout {
                id: passwordRow
                anchors.fill: parent
                anchors.margins: CYSpacing.lg
                spacing: CYSpacing.sm

                CYText {
                    objectName: "password"
                    text: panel.value
                    font: CYFont.monoCalloutSemibold
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }

                CYIconButton {
                    objectName: "regenerateButton"
                    systemImage: "arrow.clockwise"
                    style: CYCardStyle.Surface
                    size: 32
                    symbolSize: 13
                    label: qsTr("Tạo lại")
                    onClicked: generator.regenerate()
                }
            }
        }

        PasswordStrengthBar {
            objectName: "strengthBar"
            password: panel.value
            Layout.fillWidth: true
        }

        ColumnLayout {
            spacing: CYSpacing.xs
            Layout.fillWidth: true

            CYText {
                text: qsTr("Độ dài")
                font: CYFont.appCaptionBold
                color: CYColor.inkSecondary
            }

            CYSegmented {
                objectName: "lengthChoice"
                options: [12, 16, 20, 32, 48]
                selection: generator.length
                onActivated: value => generator.length = value
                Layout.fillWidth: true
            }
        }

        CYFlow {
            spacing: CYSpacing.xs
            Layout.fillWidth: true

            OptionChip {
                objectName: "digitsChip"
                text: qsTr("Số 0–9")
                isOn: generator.digits
                onActivated: value => generator.digits = value
            }

            OptionChip {
                objectName: "symbolsChip"
                text: qsTr("Ký hiệu !@#")
                isOn: generator.symbols
                onActivated: value => generator.symbols = value
            }

            OptionChip {
                objectName: "avoidAmbiguousChip"
                text: qsTr("Bỏ ký tự dễ nhầm")
                isOn: generator.avoidAmbiguous
                onActivated: value => generator.avoidAmbiguous = value
            }
        }

        CYPillButton {
            id: useButton
            objectName: "useButton"
            kind: CYPillButtonStyle.Accent
            text: qsTr("Dùng mật khẩu này")
            onClicked: panel.use(panel.value)

            contentItem: CYPillLabel {
                button: useButton
                symbol: "checkmark"
            }
        }
    }
}
