import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// A setting chosen among a few values: its title over a segmented picker, 12 pixels above and
// below. `titles` gives the text of each of `options`, in the same order. A stored value that
// is none of the options selects no segment. The value is the caller's: a tap asks with
// activated(value).
ColumnLayout {
    id: row

    property string title
    property var options: []
    property var titles: []
    property var selection
    property string segmentedName

    signal activated(var value)

    Layout.fillWidth: true
    Layout.topMargin: CYSpacing.lg
    Layout.bottomMargin: CYSpacing.lg
    spacing: CYSpacing.sm

    CYText {
        Layout.fillWidth: true
        text: row.title
        font: CYFont.appCalloutSemibold
        // One line: a wrapped title's height follows its width, which a layout in a layout
        // sets only after placing the picker under the first height.
        elide: Text.ElideRight
    }

    CYSegmented {
        objectName: row.segmentedName
        segmentName: row.segmentedName
        Layout.fillWidth: true
        options: row.options
        selection: row.selection
        title: option => {
            const at = row.options.indexOf(option)
            return at >= 0 && at < row.titles.length ? row.titles[at] : String(option)
        }
        onActivated: value => row.activated(value)
    }
}
