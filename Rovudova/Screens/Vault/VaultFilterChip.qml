import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// An active filter above the list's rows: a lilac capsule with the filter's icon and title
// and a cross; a click clears that filter. It fades in as it comes.
T.AbstractButton {
    id: chip
    objectName: "filterChip"

    property string symbol
    property string title

    focusPolicy: Qt.TabFocus
    padding: 0
    leftPadding: 12
    rightPadding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 32
    Accessible.role: Accessible.Button

    background: Rectangle {
        radius: height / 2
        color: CYColor.lilac
        border.width: 1.5
        border.color: CYColor.ink
    }

    contentItem: RowLayout {
        spacing: 6

        CYIcon {
            name: chip.symbol
            size: 10
            color: CYColor.onLilac
        }

        CYText {
            text: chip.title
            font: CYFont.appFootnoteBold
            color: CYColor.onLilac
            maximumLineCount: 1
        }

        CYIcon {
            name: "xmark"
            size: 9
            color: CYColor.onLilac
            opacity: 0.7
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    opacity: 0
    Component.onCompleted: chip.opacity = 1
    Behavior on opacity {
        NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
    }
}
