import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The section "Tiện ích trình duyệt": the bridge's switch with its status line, one row per
// paired extension with its "Ngắt", "Cài vào Chrome…" and the three install steps. `model` is
// the screen's BrowserSettingsModel (or the gallery's stand-in).
SettingsSection {
    id: section
    objectName: "settings.browserSection"

    required property var model
    // "Cách cài" open (it starts closed; the gallery shows it open).
    property alias stepsOpen: steps.open
    // Each row with this section, which its delegate calls.
    readonly property var pairings: (section.model.rows || []).map(row => ({ row: row, host: section }))

    title: qsTr("Tiện ích trình duyệt")

    function unpair(id) {
        section.model.unpair(id)
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: CYSpacing.lg
        Layout.bottomMargin: CYSpacing.lg
        spacing: CYSpacing.lg

        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: CYSpacing.sm
            spacing: CYSpacing.xxxs

            CYText {
                Layout.fillWidth: true
                text: qsTr("Tạo, lưu & điền mật khẩu trên web")
                font: CYFont.appCalloutSemibold
                wrapMode: Text.Wrap
            }
            CYText {
                objectName: "settings.browserStatus"
                Layout.fillWidth: true
                text: section.model.statusText
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
            }
        }

        CYSwitch {
            objectName: "settings.browserSwitch"
            Accessible.name: qsTr("Tiện ích trình duyệt")
            checked: section.model.on
            onActivated: value => section.model.setOn(value)
        }
    }

    Repeater {
        model: section.pairings

        ColumnLayout {
            id: pairing

            required property var modelData

            Layout.fillWidth: true
            spacing: 0

            SettingsDivider {}

            RowLayout {
                objectName: "settings.pairingRow"
                Layout.fillWidth: true
                Layout.topMargin: CYSpacing.md
                Layout.bottomMargin: CYSpacing.md
                spacing: CYSpacing.md

                CYIcon {
                    name: "puzzlepiece.extension.fill"
                    color: CYColor.success
                    size: 18
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: CYSpacing.xxxs

                    CYText {
                        Layout.fillWidth: true
                        text: pairing.modelData.row.browser
                        font: CYFont.appCalloutSemibold
                        elide: Text.ElideRight
                    }
                    CYText {
                        Layout.fillWidth: true
                        text: pairing.modelData.row.detail
                        font: CYFont.appCaption
                        color: CYColor.inkSecondary
                        maximumLineCount: 1
                        elide: Text.ElideMiddle
                    }
                }

                CYPlainButton {
                    id: unpair
                    objectName: "settings.unpair"
                    text: qsTr("Ngắt")
                    font: CYFont.appCaptionSemibold
                    color: CYColor.dangerText
                    onClicked: pairing.modelData.host.unpair(pairing.modelData.row.id)
                }
            }
        }
    }

    SettingsDivider {}

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: CYSpacing.lg
        Layout.bottomMargin: CYSpacing.lg
        spacing: CYSpacing.sm

        CYPillButton {
            objectName: "settings.installChrome"
            kind: CYPillButtonStyle.Primary
            compact: true
            symbol: "puzzlepiece.extension"
            text: qsTr("Cài vào Chrome…")
            onClicked: section.model.installChromeExtension()
        }
    }

    CYReveal {
        id: steps
        objectName: "settings.installSteps"
        Layout.fillWidth: true
        Layout.bottomMargin: CYSpacing.lg
        title: qsTr("Cách cài")

        Column {
            width: parent.width
            spacing: CYSpacing.xxs

            CYMarkedText {
                width: parent.width
                format: qsTr("1. Mở **chrome://extensions** (đã chép sẵn) và bật **Developer mode**.")
                font: CYFont.appCaption
                color: CYColor.inkSecondary
            }
            CYMarkedText {
                width: parent.width
                format: qsTr("2. Bấm **Load unpacked**, chọn thư mục **browser-extension** vừa hiện trong trình quản lý tệp.")
                font: CYFont.appCaption
                color: CYColor.inkSecondary
            }
            CYMarkedText {
                width: parent.width
                format: qsTr("3. Bấm biểu tượng Rovudova trong ô mật khẩu → **Kết nối** → **Cho phép**.")
                font: CYFont.appCaption
                color: CYColor.inkSecondary
            }
        }
    }
}
