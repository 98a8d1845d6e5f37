import QtQuick
import QtTest
import Rovudova.Design

// The segmented picker: equal segments, the selection marked, taps ask for their option.
TestCase {
    id: test
    name: "Segmented"
    visible: true
    when: windowShown
    width: 600
    height: 300

    function init() {
        failOnWarning(/.*/)
    }

    Component {
        id: picker
        CYSegmented {
            id: control
            property var asked: []
            x: 10
            y: 10
            width: 400
            options: [12, 16, 20, 32, 48]
            selection: 16
            onActivated: value => {
                control.asked.push(value)
                control.selection = value
            }
        }
    }

    function segment(control, index) {
        return control.contentItem.children[index]
    }

    function test_segmentsShareTheTrackEqually() {
        const control = createTemporaryObject(picker, test)
        compare(control.height, 46)
        compare(control.contentItem.children.length, 6) // five segments and the repeater
        const width = (400 - 8 - 4 * 4) / 5
        for (let i = 0; i < 5; ++i) {
            compare(segment(control, i).width, width)
            compare(segment(control, i).height, 38)
            compare(segment(control, i).x, i * (width + 4))
            compare(segment(control, i).text, String(control.options[i]))
        }
    }

    function test_selectionMarksItsSegment() {
        const control = createTemporaryObject(picker, test)
        const chosen = segment(control, 1)
        verify(chosen.selected)
        compare(chosen.contentItem.font.weight, Font.Bold)
        verify(Qt.colorEqual(chosen.contentItem.color, CYColor.background))
        compare(chosen.Accessible.selected, true)
        const other = segment(control, 0)
        verify(!other.selected)
        compare(other.contentItem.font.weight, Font.DemiBold)
        verify(Qt.colorEqual(other.contentItem.color, CYColor.inkSecondary))
    }

    function test_unmatchedValueMarksNothing() {
        const control = createTemporaryObject(picker, test, { selection: 17 })
        for (let i = 0; i < 5; ++i) {
            verify(!segment(control, i).selected)
            compare(segment(control, i).contentItem.font.weight, Font.DemiBold)
            compare(segment(control, i).background.opacity, 0)
        }
    }

    function test_tapAsksForItsOptionEvenWhenSelected() {
        const control = createTemporaryObject(picker, test)
        mouseClick(segment(control, 3))
        compare(control.asked, [32])
        verify(segment(control, 3).selected)
        verify(!segment(control, 1).selected)
        mouseClick(segment(control, 3))
        compare(control.asked, [32, 32])
    }

    function test_controlNeverWritesItsOwnSelection() {
        const quiet = createTemporaryObject(quietPicker, test)
        mouseClick(segment(quiet, 0))
        compare(quiet.selection, "b")
        // The caller's binding is intact.
        quiet.store = "a"
        compare(quiet.selection, "a")
        verify(segment(quiet, 0).selected)
    }

    Component {
        id: quietPicker
        CYSegmented {
            property string store: "b"
            x: 10
            y: 100
            width: 300
            options: ["a", "b"]
            title: option => option.toUpperCase()
            selection: store
        }
    }

    Component {
        id: single
        CYSegmented {
            x: 10
            y: 10
            width: 300
            options: ["vi"]
            selection: "vi"
            title: option => "Tiếng Việt"
        }
    }

    function test_oneOptionIsOneFullWidthSegment() {
        const control = createTemporaryObject(single, test)
        compare(segment(control, 0).width, 300 - 8)
        verify(segment(control, 0).selected)
        compare(segment(control, 0).text, "Tiếng Việt")
    }

    function test_longTitleShrinksThenIsCut() {
        const control = createTemporaryObject(single, test, { width: 120 })
        const text = segment(control, 0).contentItem
        control.title = option => "Một tiêu đề rất dài cho một đoạn"
        waitForRendering(control)
        verify(text.truncated)
        compare(text.lineCount, 1)
        verify(text.fontInfo.pixelSize >= 11 && text.fontInfo.pixelSize < 13, text.fontInfo.pixelSize)
        // A short one keeps its size.
        control.title = option => "Ngắn"
        waitForRendering(control)
        verify(!text.truncated)
        compare(text.fontInfo.pixelSize, 13)
    }

    Component {
        id: unsized
        CYSegmented {
            options: ["a", "b"]
            title: option => option === "a" ? "Sáng" : "Theo hệ thống"
        }
    }

    function test_implicitWidthFitsTheLongestTitleOnEverySegment() {
        const control = createTemporaryObject(unsized, test)
        const widest = segment(control, 1).contentItem.implicitWidth
        verify(control.implicitWidth >= 2 * widest + 4 + 8)
        compare(control.width, control.implicitWidth)
        compare(segment(control, 0).width, segment(control, 1).width)
        waitForRendering(control)
        verify(!segment(control, 1).contentItem.truncated)
    }
}
