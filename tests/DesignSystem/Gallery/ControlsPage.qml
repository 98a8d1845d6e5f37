import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The shared controls the screens are built from: the busy pill (with its label and alone),
// the confirming pill at rest and done, round buttons (plain, filled, bordered, hovered, busy,
// disabled), plain buttons, chips, a menu made from rows (open), and the notice card in its
// three tints.
PageFrame {
    title: "Shared controls"

    component StateLabel: CYText {
        font: CYFont.appCaption
        color: CYColor.inkSecondary
    }

    RowLayout {
        spacing: 18

        StateLabel { text: "pills"; Layout.preferredWidth: 60 }
        CYPillButton { text: "Tạo nhóm"; compact: true; busy: true }
        CYPillButton { text: ""; compact: true; busy: true; kind: CYPillButtonStyle.Accent; Layout.minimumWidth: 72 }
        CYPillButton { text: "Chép link"; symbol: "link"; compact: true; kind: CYPillButtonStyle.Outline; confirms: true }
        CYPillButton { text: "Chép link"; symbol: "link"; compact: true; kind: CYPillButtonStyle.Outline; confirms: true; done: true }
        CYPillButton {
            id: labelled
            text: "Chép lệnh"
            compact: true
            kind: CYPillButtonStyle.Outline
            confirms: true
            done: true
            contentItem: CYPillLabel { button: labelled; symbol: "doc.on.doc" }
        }
    }

    RowLayout {
        spacing: 18

        StateLabel { text: "round"; Layout.preferredWidth: 60 }
        CYRoundButton { symbol: "magnifyingglass"; help: "Hiện tệp" }
        CYRoundButton { symbol: "pencil"; size: 52; symbolSize: 17; fill: CYColor.softFill; help: "Sửa" }
        CYRoundButton { symbol: "pencil"; size: 52; symbolSize: 17; fill: CYColor.softFill; hover: true }
        CYRoundButton {
            symbol: "plus"; size: 48; symbolSize: 20; fill: CYColor.mint; tint: CYColor.onMint
            borderWidth: 2; borderColor: CYColor.ink
        }
        CYRoundButton { symbol: "star.fill"; size: 32; symbolSize: 18; tint: CYColor.amber; hoverScale: 1.15; hoverDim: 0 }
        CYRoundButton { symbol: "trash"; size: 24; symbolSize: 13; tint: CYColor.danger; busy: true }
        CYRoundButton { symbol: "clock.arrow.circlepath"; size: 52; symbolSize: 16; fill: CYColor.softFill; enabled: false }
    }

    RowLayout {
        spacing: 18

        StateLabel { text: "plain"; Layout.preferredWidth: 60 }
        CYPlainButton { text: "Vẫn chép lệnh" }
        CYPlainButton { text: "Ngắt"; font: CYFont.appCaptionSemibold; color: CYColor.dangerText }
        CYPlainButton { text: "Bỏ qua tất cả"; font: CYFont.appCaptionBold }
        CYPlainButton { text: "Thử lại"; symbol: "arrow.clockwise"; color: CYColor.ink }
    }

    RowLayout {
        spacing: 18

        StateLabel { text: "chips"; Layout.preferredWidth: 60 }
        CYChip { text: "Đội Alpha"; symbol: "person.2.fill"; fill: CYColor.lilac; ink: CYColor.onLilac; borderColor: CYColor.ink }
        CYChip {
            text: "API key"; symbol: "key.fill"; implicitHeight: 38; horizontalPadding: 14; symbolSize: 13
            font: CYFont.appFootnoteBold; fill: CYColor.mint; ink: CYColor.onMint; borderColor: CYColor.ink; borderWidth: 2
        }
        CYChip { text: "Số 0–9"; symbol: "circle"; symbolSize: 12; implicitHeight: 32 }
        CYChip {
            text: "Sắp hết hạn"; symbol: "clock.arrow.circlepath"; trailingSymbol: "xmark"; symbolSize: 10; implicitHeight: 32
            font: CYFont.appFootnoteBold; fill: CYColor.lilac; ink: CYColor.onLilac; borderColor: CYColor.ink
        }
    }

    RowLayout {
        spacing: 18

        StateLabel { text: "notice"; Layout.preferredWidth: 60; Layout.alignment: Qt.AlignTop }

        CYNoticeCard {
            Layout.alignment: Qt.AlignTop
            title: "Kết nối trình duyệt mới"
            detail: "Chrome muốn dùng key trong kho. Chỉ cho phép nếu bạn vừa bấm kết nối."
            primary: "Cho phép"
            secondary: "Từ chối"
            CYRoundedBox {
                anchors.fill: parent
                radius: CYRadius.medium
                color: CYColor.softFill
                CYIcon { anchors.centerIn: parent; name: "puzzlepiece.extension.fill"; size: 13 }
            }
        }
        CYNoticeCard {
            Layout.alignment: Qt.AlignTop
            tint: "danger"
            title: "OPENAI_API_KEY đã lộ"
            detail: "Thấy trong lịch sử Claude Code"
            primary: "Rotate ngay"
            secondary: "Để sau"
            BeChot { anchors.centerIn: parent; mood: BeChot.Worried; size: 30 }
        }
    }

    RowLayout {
        spacing: 18

        StateLabel { text: "warn"; Layout.preferredWidth: 60; Layout.alignment: Qt.AlignTop }

        CYNoticeCard {
            Layout.alignment: Qt.AlignTop
            tint: "warn"
            title: "Ổ đĩa sắp đầy"
            detail: "Còn 1,5 GB trống"
            primary: "Dọn dẹp"
            secondary: "Để sau"
            CYRoundedBox {
                anchors.fill: parent
                radius: CYRadius.medium
                color: "#80FFFFFF" // fixed colour: the disk card's white circle
                CYIcon { anchors.centerIn: parent; name: "internaldrive"; size: 14; color: CYColor.onSand }
            }
        }

        StateLabel { text: "rows menu"; Layout.alignment: Qt.AlignTop }

        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 300
            implicitHeight: 260

            CYRowsMenu {
                menuWidth: 250
                open: true
                contentItem: CYIcon { name: "ellipsis"; size: 16 }
                rows: [
                    { items: [{ title: "Chép dạng .env", detail: "OPENAI_API_KEY=…", icon: "doc.on.doc" },
                              { title: "Chuyển kho", icon: "person.2" }] },
                    { header: "Nguy hiểm", items: [{ title: "Xoá key", destructive: true, icon: "trash" }] }
                ]
            }
        }
    }
}
