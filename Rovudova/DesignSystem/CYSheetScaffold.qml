import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// The frame of every sheet: a fixed header, the content scrolling under it, and an optional
// fixed footer, each at most 640 pixels wide and centred, on the page background. A hairline
// under the header shows while content is scrolled away under it, and one over the footer
// while content is hidden below it; content that fits shows neither. The sheet's size is the
// presenter's.
//   CYSheetScaffold {
//       header: CYSheetHeader { title: …; onClose: … }
//       showsFooter: true
//       footer: CYPillButton { text: qsTr("Lưu"); … }
//       CYCard { … }             // the content, in a column with 14 pixels between items
//   }
Rectangle {
    id: scaffold

    property Item header
    default property alias content: contentColumn.data
    property alias footer: footerColumn.data
    property bool showsFooter: false

    // The content is scrolled away from its top / is at its end (or fits).
    readonly property bool scrolled: flick.contentY - flick.originY > 2
    readonly property bool atBottom: flick.height + flick.contentY - flick.originY >= flick.contentHeight - 2
    readonly property alias flickable: flick
    readonly property real columnWidth: 640

    color: CYColor.background
    implicitWidth: scaffold.columnWidth
    implicitHeight: headerArea.implicitHeight + flick.contentHeight + footerArea.implicitHeight

    // The side padding that keeps a block at most 640 wide, centred, with 20 inside it.
    function sidePadding(width: real): real {
        return Math.max(0, (width - scaffold.columnWidth) / 2) + CYSpacing.xxxl
    }

    T.Control {
        id: headerArea
        z: 1
        width: parent.width
        contentItem: scaffold.header
        leftPadding: scaffold.sidePadding(width)
        rightPadding: scaffold.sidePadding(width)
        topPadding: CYSpacing.xxl
        bottomPadding: CYSpacing.lg
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        background: Rectangle {
            color: CYColor.background
        }

        Rectangle {
            objectName: "headerHairline"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: CYColor.line
            opacity: scaffold.scrolled ? 1 : 0

            Behavior on opacity {
                NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
            }
        }
    }

    Flickable {
        id: flick
        anchors.top: headerArea.bottom
        anchors.bottom: footerArea.top
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: contentColumn.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: CYScrollBar {}

        ColumnLayout {
            id: contentColumn
            x: scaffold.sidePadding(flick.width)
            y: 8
            width: flick.width - 2 * x
            spacing: CYSpacing.xl
        }
    }

    Rectangle {
        id: footerArea
        anchors.bottom: parent.bottom
        width: parent.width
        // Without a footer, 12 pixels of space end the sheet.
        implicitHeight: scaffold.showsFooter ? footerColumn.implicitHeight + 12 + 16 : 12
        height: implicitHeight
        color: CYColor.background

        ColumnLayout {
            id: footerColumn
            visible: scaffold.showsFooter
            x: scaffold.sidePadding(parent.width)
            y: 12
            width: parent.width - 2 * x
            spacing: CYSpacing.md
        }

        Rectangle {
            objectName: "footerHairline"
            visible: scaffold.showsFooter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: CYColor.line
            opacity: scaffold.atBottom ? 0 : 1

            Behavior on opacity {
                NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
            }
        }
    }
}
