import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// The closed face of a chooser (the select, the date field): a soft capsule 34 high and as
// wide as what it shows, a symbol (none when empty), the title on one line, and with
// `chevron` the up-and-down chevron of a list; the whole capsule takes the click and shows the
// pointing hand. A click does not take the focus, so the chooser's open popover keeps it
// (Escape closes it). Its accessible name is the title.
//   CYChooserFace { symbol: "calendar"; title: model.dateText; onClicked: popover.open() }
T.AbstractButton {
    id: face

    property string symbol
    property string title
    property bool chevron: false

    focusPolicy: Qt.TabFocus
    horizontalPadding: CYSpacing.xl
    verticalPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: CYControl.field

    Accessible.name: face.title

    contentItem: RowLayout {
        spacing: CYSpacing.xs

        CYIcon {
            visible: face.symbol.length > 0
            name: face.symbol
            size: 12
            color: CYColor.ink
        }

        CYText {
            objectName: "faceTitle"
            Layout.fillWidth: true
            text: face.title
            font: CYFont.appCalloutBold
            color: CYColor.ink
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        CYIcon {
            visible: face.chevron
            name: "chevron.up.chevron.down"
            size: 10
            color: CYColor.inkSecondary
        }
    }

    background: Rectangle {
        radius: height / 2
        color: CYColor.softFill
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
