import QtQuick
import Rovudova.Design

// Segmented controls: five options with one selected, a single option, a value that is none
// of the options, and a title too long for its segment.
PageFrame {
    title: "Segmented"

    component Labelled: Column {
        property alias label: caption.text
        default property alias control: holder.data
        spacing: 6

        CYText {
            id: caption
            font: CYFont.appCaption
            color: CYColor.inkSecondary
        }

        Item {
            id: holder
            width: 420
            height: 46
        }
    }

    Labelled {
        label: "five options, 20 selected"
        CYSegmented {
            width: 420
            options: [12, 16, 20, 32, 48]
            selection: 20
        }
    }

    Labelled {
        label: "one option"
        CYSegmented {
            width: 420
            options: ["vi"]
            selection: "vi"
            title: option => "Tiếng Việt"
        }
    }

    Labelled {
        label: "a value that is none of the options"
        CYSegmented {
            width: 420
            options: ["light", "dark", "system"]
            selection: "sepia"
            title: option => ({ light: "Sáng", dark: "Tối", system: "Theo hệ thống" })[option]
        }
    }

    Labelled {
        label: "long titles in 260 pixels"
        CYSegmented {
            width: 260
            options: ["a", "b"]
            selection: "a"
            title: option => option === "a" ? "Nhắc rotate mỗi chín mươi ngày" : "Không bao giờ nhắc"
        }
    }

    Labelled {
        label: "its own width"
        CYSegmented {
            options: ["light", "dark", "system"]
            selection: "dark"
            title: option => ({ light: "Sáng", dark: "Tối", system: "Theo hệ thống" })[option]
        }
    }
}
