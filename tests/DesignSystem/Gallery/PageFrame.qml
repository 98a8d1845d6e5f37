import QtQuick
import Rovudova.Design

// The frame of every gallery page: the page background, a title and the page's content in a
// column under it. The page's size is the frame's implicit size.
Rectangle {
    id: frame

    property string title
    default property alias content: body.data

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    color: CYColor.background

    Column {
        id: column
        padding: 28
        spacing: 20

        CYText {
            text: frame.title
            font: CYFont.displayTitle
        }

        Column {
            id: body
            spacing: 16
        }
    }
}
