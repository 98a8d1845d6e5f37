import QtQuick
import Rovudova.Design

// Bounded lists with a cap of 440 pixels and corners of 28: 200 pixels of content (as tall as
// its content) and 900 (capped, scrolled a little under its rounded corners).
PageFrame {
    title: "Bounded list"

    Row {
        spacing: 28

        Repeater {
            model: [200, 900]

            Column {
                id: sample
                required property int modelData
                spacing: 6

                CYText {
                    text: sample.modelData + " px of content"
                    font: CYFont.appCaptionBold
                    color: CYColor.inkSecondary
                }

                CYBoundedList {
                    id: list
                    width: 320
                    maxHeight: 440
                    cornerRadius: 28
                    cornerColor: CYColor.background
                    contentY: sample.modelData > 440 ? 30 : 0

                    Column {
                        Repeater {
                            model: sample.modelData / 50

                            Rectangle {
                                required property int index
                                width: 320
                                height: 50
                                color: index % 2 ? CYColor.sky : CYColor.sand

                                CYText {
                                    x: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Key " + (parent.index + 1)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
