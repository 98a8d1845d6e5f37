import QtQuick
import Rovudova.Design

// The date field closed and open, with its calendar and week in Vietnamese (Monday first) and
// in English (Sunday first); the quick picks follow the application's language. The chosen
// date is ten days from now, so the month shows past days, today's ring and the choice.
PageFrame {
    id: page
    title: "Date field"

    readonly property date chosen: new Date(Date.now() + 10 * 24 * 3600 * 1000)

    component Sample: Column {
        id: sample
        required property string language
        required property string region
        required property date date
        property bool opened: false
        spacing: 8
        width: 320
        height: 480

        CYText {
            text: sample.language + " · " + sample.region + (sample.opened ? " · open" : "")
            font: CYFont.appCaptionBold
            color: CYColor.inkSecondary
        }

        CYDateField {
            id: field
            date: sample.date
            open: sample.opened
            model.language: sample.language
            model.regionLocale: sample.region
        }
    }

    Row {
        spacing: 24

        Sample {
            language: "vi"
            region: "vi_VN"
            date: page.chosen
        }

        Sample {
            language: "en"
            region: "en_US"
            date: page.chosen
        }

        Sample {
            language: "vi"
            region: "vi_VN"
            date: page.chosen
            opened: true
        }

        Sample {
            language: "en"
            region: "en_US"
            date: page.chosen
            opened: true
        }
    }
}
