import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The sheet scaffold at 360 × 320: short content (no hairline), long content scrolled a little
// (both hairlines), scrolled to its end (the header's only), and short content without a
// footer (12 pixels of space under it).
PageFrame {
    id: page
    title: "Sheet scaffold"

    component Block: Rectangle {
        required property string label
        implicitHeight: 64
        radius: 18
        color: CYColor.surface
        Layout.fillWidth: true

        CYText {
            anchors.centerIn: parent
            text: parent.label
            font: CYFont.appCaption
        }
    }

    component Sample: Column {
        id: sample
        required property string caption
        required property int blocks
        required property bool footer
        // 0 at the top, 1 at the end, between: that share of the way.
        property real scroll: 0
        spacing: 6

        CYText {
            text: sample.caption
            font: CYFont.appCaptionBold
            color: CYColor.inkSecondary
        }

        Rectangle {
            width: 360
            height: 320
            color: CYColor.line

            CYSheetScaffold {
                id: scaffold
                anchors.fill: parent
                anchors.margins: 1
                showsFooter: sample.footer
                header: CYSheetHeader {
                    mood: BeChot.Happy
                    title: "Xoay vòng key"
                    subtitle: "OPENAI_API_KEY"
                    mono: true
                }
                footer: CYPillButton {
                    text: "Lưu key mới"
                    kind: CYPillButtonStyle.Primary
                }

                Repeater {
                    model: sample.blocks
                    Block {
                        required property int index
                        label: "Mục " + (index + 1)
                    }
                }

                Binding {
                    target: scaffold.flickable
                    property: "contentY"
                    value: Math.max(0, scaffold.flickable.contentHeight - scaffold.flickable.height) * sample.scroll
                }
            }
        }
    }

    Row {
        spacing: 20

        Sample {
            caption: "short, footer"
            blocks: 1
            footer: true
        }

        Sample {
            caption: "scrolled, footer"
            blocks: 6
            footer: true
            scroll: 0.4
        }

        Sample {
            caption: "at its end, footer"
            blocks: 6
            footer: true
            scroll: 1
        }

        Sample {
            caption: "short, no footer"
            blocks: 1
            footer: false
        }
    }
}
