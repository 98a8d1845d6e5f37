import QtQuick
import Rovudova.Design

// The layout wrappers in a 390 and a 1000 pixel column, each inside a WideLayoutReader, with
// the bottom inset inside and outside the main window's tabs.
PageFrame {
    id: page
    title: "Adaptive layout"

    component Band: Rectangle {
        property alias label: caption.text
        implicitHeight: 36
        radius: 10

        CYText {
            id: caption
            anchors.centerIn: parent
            font: CYFont.appCaptionBold
            color: CYColor.ink
        }
    }

    Repeater {
        model: [390, 1000]

        Column {
            id: sample
            required property int modelData
            spacing: 6

            CYText {
                text: sample.modelData + " px"
                font: CYFont.displayHeadline
            }

            Rectangle {
                width: sample.modelData
                height: reader.implicitHeight
                color: CYColor.surface
                border.color: CYColor.line

                WideLayoutReader {
                    id: reader
                    width: parent.width

                    Column {
                        spacing: 10
                        topPadding: 10

                        CYText {
                            x: 10
                            text: "isWide " + CYLayout.isWide + " · layoutWidth " + CYLayout.layoutWidth
                            font: CYFont.appCaption
                            color: CYColor.inkSecondary
                        }

                        ScreenContent {
                            width: parent.width
                            Band {
                                label: "ScreenContent"
                                color: CYColor.sky
                            }
                        }

                        CenteredColumn {
                            width: parent.width
                            maxWidth: 640
                            Band {
                                label: "CenteredColumn 640"
                                color: CYColor.lilac
                            }
                        }

                        Row {
                            x: 10
                            spacing: 10

                            Repeater {
                                model: [false, true]

                                Rectangle {
                                    id: inset
                                    required property bool modelData
                                    width: 170
                                    height: bottom.implicitHeight
                                    color: CYColor.sand
                                    radius: 10
                                    CYLayout.systemBars: modelData

                                    BottomInset {
                                        id: bottom
                                        width: parent.width
                                        Band {
                                            label: "BottomInset · bars " + inset.modelData
                                            color: CYColor.softFill
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
