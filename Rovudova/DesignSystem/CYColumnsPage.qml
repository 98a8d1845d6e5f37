import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// A screen of two columns that scrolls as a whole. Wide (CYLayout.isWide): the title over two
// equal columns 32 apart, at most 1180 wide and centred, with a scroll bar. Narrow: one
// column of the title, then every item of `leading`, then every item of `trailing`, each its
// own entry 12 apart, without a scroll bar. The page lays its items out and sets their width;
// a hidden item takes no place.
//   CYColumnsPage { title: qsTr("An toàn")
//       leading: [ CYCard { … }, Column { … } ]
//       trailing: [ … ] }
Flickable {
    id: page

    property string title
    property list<Item> leading
    property list<Item> trailing
    readonly property bool wide: CYLayout.isWide
    property bool completed: false

    clip: true
    contentWidth: width
    contentHeight: body.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    readonly property alias scrollBar: bar

    T.ScrollBar.vertical: CYScrollBar {
        id: bar
        policy: page.wide ? T.ScrollBar.AsNeeded : T.ScrollBar.AlwaysOff
    }

    Rectangle {
        parent: page
        z: -1
        anchors.fill: parent
        color: CYColor.background
    }

    onWideChanged: place()
    onLeadingChanged: place()
    onTrailingChanged: place()
    Component.onCompleted: {
        completed = true
        place()
    }

    // Moves every item into the columns of the current form, in order: a positioner orders
    // its children by the order they were added.
    function place() {
        if (!completed)
            return
        const first = wide ? leadingColumn : single
        const second = wide ? trailingColumn : single
        for (let i = 0; i < leading.length; ++i)
            leading[i].parent = null
        for (let i = 0; i < trailing.length; ++i)
            trailing[i].parent = null
        for (let i = 0; i < leading.length; ++i)
            adopt(leading[i], first)
        for (let i = 0; i < trailing.length; ++i)
            adopt(trailing[i], second)
    }

    function adopt(item: Item, column: Item) {
        item.parent = column
        item.width = Qt.binding(() => column.width)
    }

    Column {
        id: body
        width: page.width

        // Wide: the title line, then the row of the two columns.
        Column {
            visible: page.wide
            width: parent.width
            spacing: CYSpacing.sm

            ScreenContent {
                width: parent.width
                topPadding: CYSpacing.lg
                CYText {
                    text: page.title
                    font: CYFont.displayLarge
                    color: CYColor.ink
                }
            }

            BottomInset {
                width: parent.width
                Item {
                    implicitHeight: columns.implicitHeight
                    Row {
                        id: columns
                        readonly property real columnWidth: Math.max(0, (width - leftPadding - rightPadding - spacing) / 2)
                        x: Math.round((parent.width - width) / 2)
                        width: Math.min(parent.width, 1180)
                        leftPadding: CYSpacing.page
                        rightPadding: CYSpacing.page
                        topPadding: CYSpacing.xxs
                        spacing: CYSpacing.gutter

                        Column {
                            id: leadingColumn
                            width: columns.columnWidth
                            spacing: CYSpacing.lg
                        }
                        Column {
                            id: trailingColumn
                            width: columns.columnWidth
                            spacing: CYSpacing.lg
                        }
                    }
                }
            }
        }

        // Narrow: the title and every item in one column.
        BottomInset {
            visible: !page.wide
            width: parent.width
            ScreenContent {
                Column {
                    id: single
                    spacing: CYSpacing.lg

                    CYText {
                        width: single.width
                        topPadding: CYSpacing.lg
                        text: page.title
                        font: CYFont.displayLarge
                        color: CYColor.ink
                    }
                }
            }
        }
    }
}
