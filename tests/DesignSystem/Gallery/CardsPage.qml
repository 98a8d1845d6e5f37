import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The seven card styles with text and a symbol in each style's text colour, and section
// titles (lower-case and already upper-case texts, a long one).
PageFrame {
    title: "Cards and sections"

    GridLayout {
        columns: 4
        columnSpacing: 14
        rowSpacing: 14
        width: 900

        Repeater {
            model: [
                { name: "surface", style: CYCardStyle.Surface },
                { name: "outlined", style: CYCardStyle.Outlined },
                { name: "mint", style: CYCardStyle.Mint },
                { name: "sky", style: CYCardStyle.Sky },
                { name: "sand", style: CYCardStyle.Sand },
                { name: "lilac", style: CYCardStyle.Lilac },
                { name: "danger", style: CYCardStyle.Danger },
            ]

            CYCard {
                id: card
                required property var modelData
                style: modelData.style
                radius: 22
                padding: 16
                Layout.preferredWidth: 210

                ColumnLayout {
                    spacing: 6

                    CYIcon {
                        name: "key.fill"
                        size: 17
                        color: card.foreground
                    }

                    CYText {
                        text: card.modelData.name
                        font: CYFont.displayHeadline
                        color: card.foreground
                    }

                    CYText {
                        Layout.fillWidth: true
                        text: "Kho khoá đang ngủ. Mở bằng mật khẩu."
                        wrapMode: Text.Wrap
                        font: CYFont.appText(13, Font.Medium)
                        color: card.foreground
                    }
                }
            }
        }
    }

    Column {
        spacing: 4

        CYSection { title: "Trường khác" }
        CYSection { title: "Nhắc rotate" }
        CYSection { title: "ĐỘ DÀI" }
        CYSection { title: "Một tiêu đề mục rất dài để xem chữ hoa và khoảng cách chữ" }
    }
}
