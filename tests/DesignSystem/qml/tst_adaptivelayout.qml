import QtQuick
import QtTest
import Rovudova.Design

// The adaptive-layout values and wrappers at the widths where they change.
TestCase {
    id: test
    name: "AdaptiveLayout"
    when: windowShown
    width: 1400
    height: 400

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: filler
        Item {
            implicitWidth: 100
            implicitHeight: 50
        }
    }

    Component {
        id: nested
        Item {
            property alias middle: middle
            property alias leaf: leaf
            Item {
                id: middle
                Item {
                    id: leaf
                    readonly property bool wide: CYLayout.isWide
                    readonly property real layoutWidth: CYLayout.layoutWidth
                    readonly property bool systemBars: CYLayout.systemBars
                }
            }
        }
    }

    function test_defaults() {
        const tree = createTemporaryObject(nested, test)
        compare(tree.leaf.wide, false)
        compare(tree.leaf.layoutWidth, 390)
        compare(tree.leaf.systemBars, false)
    }

    function test_nearestSetterWinsAndChangesFlowDown() {
        const tree = createTemporaryObject(nested, test)
        tree.CYLayout.systemBars = true
        tree.CYLayout.layoutWidth = 1000
        compare(tree.leaf.systemBars, true)
        compare(tree.leaf.layoutWidth, 1000)
        // A nearer ancestor overrides one value and passes the others on.
        tree.middle.CYLayout.systemBars = false
        compare(tree.leaf.systemBars, false)
        compare(tree.leaf.layoutWidth, 1000)
        tree.CYLayout.layoutWidth = 820
        compare(tree.leaf.layoutWidth, 820)
        // Undoing the override hands the value back to the outer setter.
        tree.middle.CYLayout.systemBars = undefined
        compare(tree.leaf.systemBars, true)
    }

    function test_reparentingFollowsTheNewAncestor() {
        const a = createTemporaryObject(nested, test)
        const b = createTemporaryObject(nested, test)
        b.CYLayout.isWide = true
        compare(a.leaf.wide, false)
        a.middle.parent = b
        compare(a.leaf.wide, true)
        a.middle.parent = null
        compare(a.leaf.wide, false)
    }

    Component {
        id: screenContent
        Item {
            property alias wrapper: wrapper
            property alias content: content
            ScreenContent {
                id: wrapper
                width: parent.width
                Item {
                    id: content
                    implicitHeight: 40
                }
            }
        }
    }

    function test_screenContent_data() {
        return [
            { tag: "narrow 390", width: 390, wide: false, x: 18, contentWidth: 354 },
            { tag: "narrow 1000", width: 1000, wide: false, x: 18, contentWidth: 964 },
            { tag: "wide 1000", width: 1000, wide: true, x: 28, contentWidth: 944 },
            { tag: "wide 1180 (cap reached)", width: 1180, wide: true, x: 28, contentWidth: 1124 },
            { tag: "wide 1300 (capped, centred)", width: 1300, wide: true, x: 88, contentWidth: 1124 },
        ]
    }

    function test_screenContent(data) {
        const box = createTemporaryObject(screenContent, test, { width: data.width })
        box.CYLayout.isWide = data.wide
        compare(box.content.x, data.x)
        compare(box.content.width, data.contentWidth)
        compare(box.wrapper.width - box.content.x - box.content.width, data.x)
        compare(box.wrapper.implicitHeight, 40)
    }

    Component {
        id: bottomInset
        Item {
            property alias wrapper: wrapper
            BottomInset {
                id: wrapper
                Item {
                    implicitWidth: 10
                    implicitHeight: 100
                }
            }
        }
    }

    function test_bottomInset_data() {
        return [
            { tag: "outside the main window's tabs", systemBars: undefined, height: 206 },
            { tag: "inside the main window's tabs", systemBars: true, height: 124 },
            { tag: "explicitly without system bars", systemBars: false, height: 206 },
        ]
    }

    function test_bottomInset(data) {
        const box = createTemporaryObject(bottomInset, test)
        if (data.systemBars !== undefined)
            box.CYLayout.systemBars = data.systemBars
        compare(box.wrapper.height, data.height)
        compare(box.wrapper.contentItem.height, 100)
    }

    Component {
        id: centered
        CenteredColumn {
            maxWidth: 640
            Item {
                implicitHeight: 10
            }
        }
    }

    function test_centeredColumn_data() {
        return [
            { tag: "1000", width: 1000, x: 180, columnWidth: 640 },
            { tag: "640", width: 640, x: 0, columnWidth: 640 },
            { tag: "500", width: 500, x: 0, columnWidth: 500 },
        ]
    }

    function test_centeredColumn(data) {
        const column = createTemporaryObject(centered, test, { width: data.width })
        compare(column.contentItem.x, data.x)
        compare(column.contentItem.width, data.columnWidth)
    }

    Component {
        id: reader
        WideLayoutReader {
            property alias inner: inner
            ScreenContent {
                id: inner
                Item {}
            }
        }
    }

    function test_wideLayoutReader_data() {
        return [
            { tag: "781", width: 781, wide: false, side: 18 },
            { tag: "782", width: 782, wide: true, side: 28 },
            { tag: "1000", width: 1000, wide: true, side: 28 },
        ]
    }

    function test_wideLayoutReader(data) {
        const r = createTemporaryObject(reader, test, { width: data.width })
        compare(r.inner.CYLayout.isWide, data.wide)
        compare(r.inner.CYLayout.layoutWidth, data.width)
        compare(r.inner.contentItem.x, data.side)
        r.width = 390
        compare(r.inner.CYLayout.isWide, false)
        compare(r.inner.CYLayout.layoutWidth, 390)
    }
}
