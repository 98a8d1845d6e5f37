import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// Hover rows (resting, under the pointer, pressed) and check boxes (off, on, a long label
// that wraps, disabled).
PageFrame {
    title: "Hover rows and check boxes"

    CYCard {
        style: CYCardStyle.Surface
        radius: 18
        padding: 8
        width: 300

        ColumnLayout {
            spacing: 2

            Repeater {
                model: [
                    { label: "resting", hover: false, down: false },
                    { label: "under the pointer", hover: true, down: false },
                    { label: "pressed", hover: false, down: true },
                ]

                CYHoverRow {
                    id: row
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: 36
                    leftPadding: 12
                    hover: modelData.hover
                    down: modelData.down
                    contentItem: CYText {
                        text: row.modelData.label
                        font: CYFont.appText(14, Font.DemiBold)
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }

    ColumnLayout {
        width: 380
        spacing: 14

        CYCheckBox {
            text: "Key có ngày hết hạn"
        }

        CYCheckBox {
            text: "Tôi đã thu hồi key cũ"
            checked: true
        }

        CYCheckBox {
            text: "Xoá clipboard sau khi lưu (tránh lỡ dán vào chat) — một nhãn dài xuống dòng"
            checked: true
            font: CYFont.appText(13, Font.Medium)
        }

        CYCheckBox {
            text: "Không dùng được"
            enabled: false
        }

        Row {
            spacing: 16

            CYSwitch {
                checked: true
            }
            CYSwitch {
                checked: false
            }
            CYSwitch {
                checked: true
                enabled: false
            }
        }
    }
}
