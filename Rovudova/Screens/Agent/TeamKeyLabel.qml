import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The two lines of a team key: its name over its environment name, each cut to one line.
//   TeamKeyLabel { name: row.name; envName: row.envName }
ColumnLayout {
    id: label

    property string name
    property string envName

    spacing: CYSpacing.xxxs

    CYText {
        Layout.fillWidth: true
        text: label.name
        font: CYFont.appCalloutBold
        color: CYColor.ink
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    CYText {
        Layout.fillWidth: true
        text: label.envName
        font: CYFont.monoSmall
        color: CYColor.inkSecondary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
