import QtQuick

// The rows of a box on a scrolling page, made only where the page shows them: a list across
// the box that covers the slice of `box` inside the page's view (`viewTop`, `viewHeight`, in
// the coordinates of the box's parent) and shows the rows lying there. A key may carry
// hundreds of rows, and the page is built again for every key shown. `contentHeight` is the
// height of all the rows (counted from the rows made so far while some never were): the box
// takes it. Without a view (the default) every row is made.
//   Rectangle { id: box; implicitHeight: rows.contentHeight
//       RowSlice { id: rows; box: box; viewTop: …; viewHeight: …; model: …; delegate: … } }
ListView {
    id: list

    required property Item box
    property real viewTop: 0
    property real viewHeight: Infinity

    // At least one pixel, so that a row is made to count the rows' height by.
    readonly property real sliceTop: Math.max(0, Math.min(list.box.height - 1, list.viewTop - list.box.y))
    readonly property real sliceBottom: Math.max(list.sliceTop + 1,
                                                 Math.min(list.box.height, list.viewTop + list.viewHeight - list.box.y))

    // The list's own position follows the page's.
    function follow() {
        list.contentY = list.originY + list.sliceTop
    }

    y: list.sliceTop
    height: list.sliceBottom - list.sliceTop
    interactive: false
    onSliceTopChanged: list.follow()
    onOriginYChanged: list.follow()
    onContentYChanged: {
        if (list.contentY !== list.originY + list.sliceTop)
            list.follow()
    }
}
