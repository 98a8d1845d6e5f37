import QtQuick
import Rovudova.Design

// The symbol table: every SF name with the Material Symbols drawing that stands for it, at a
// font size of 17 in ink, and at 13 in the accent colours.
PageFrame {
    title: "Symbols"

    Grid {
        columns: 4
        columnSpacing: 24
        rowSpacing: 10

        Repeater {
            model: CYSymbols.names

            Row {
                id: cell
                required property string modelData
                width: 250
                spacing: 10

                CYIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: cell.modelData
                    size: 17
                }

                CYIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: cell.modelData
                    size: 13
                    color: CYColor.success
                }

                CYIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: cell.modelData
                    size: 13
                    color: CYColor.danger
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter

                    CYText {
                        text: cell.modelData
                        font: CYFont.appText(12, Font.Bold)
                    }

                    CYText {
                        text: CYSymbols.file(cell.modelData)
                        font: CYFont.mono(11)
                        color: CYColor.inkSecondary
                    }
                }
            }
        }
    }
}
