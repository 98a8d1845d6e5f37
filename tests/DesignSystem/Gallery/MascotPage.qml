import QtQuick
import Rovudova.Design

// Bé Chốt: the four moods at the sizes the screens use (24, 46 in sheet headers, 52 beside a
// bubble, 160), the shackle forced open and closed against the mood, and a coloured band.
PageFrame {
    id: page
    title: "Mascot"

    readonly property var moods: [
        { mood: BeChot.Happy, name: "happy" },
        { mood: BeChot.Sleepy, name: "sleepy" },
        { mood: BeChot.Worried, name: "worried" },
        { mood: BeChot.Proud, name: "proud" }
    ]
    readonly property var sizes: [24, 46, 52, 160]

    component Sample: Column {
        id: sample
        property int mood
        property real size
        property string caption
        property var open // undefined: the mood decides
        property color band: CYColor.mascotMint
        spacing: 6

        BeChot {
            anchors.horizontalCenter: parent.horizontalCenter
            mood: sample.mood
            size: sample.size
            shackleOpen: sample.open
            shackleColor: sample.band
        }

        CYText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: sample.caption
            font: CYFont.appCaption
            color: CYColor.inkSecondary
        }
    }

    Grid {
        columns: page.sizes.length
        columnSpacing: 24
        rowSpacing: 16
        verticalItemAlignment: Grid.AlignBottom
        horizontalItemAlignment: Grid.AlignHCenter

        Repeater {
            model: {
                const cells = []
                for (const m of page.moods)
                    for (const s of page.sizes)
                        cells.push({ mood: m.mood, size: s, caption: m.name + " " + s })
                return cells
            }

            Sample {
                required property var modelData
                mood: modelData.mood
                size: modelData.size
                caption: modelData.caption
            }
        }
    }

    Row {
        spacing: 24

        Sample {
            mood: BeChot.Happy
            size: 96
            open: false
            caption: "happy, closed"
        }

        Sample {
            mood: BeChot.Worried
            size: 96
            open: true
            caption: "worried, open"
        }

        Sample {
            mood: BeChot.Proud
            size: 96
            band: CYColor.danger
            caption: "band danger"
        }

        Sample {
            mood: BeChot.Sleepy
            size: 96
            band: CYColor.sky
            caption: "band sky"
        }
    }
}
