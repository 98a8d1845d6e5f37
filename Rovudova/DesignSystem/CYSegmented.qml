import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// A segmented picker: a soft capsule track with one equal-width segment per option, the
// selected one filled in ink. `title` turns an option into its text, shown as returned (the
// caller translates). The value is the caller's: `selection` marks the segment whose option
// equals it (none when no option does), and a tap asks for the tapped option with
// activated(value), also when it is already selected; the caller writes its store, which
// flows back through the binding.
//   CYSegmented { options: [12, 16, 20, 32, 48]; selection: panel.length
//       onActivated: value => panel.length = value }
// `segmentName`, when given, names each segment "<segmentName>.<option>" for tests.
T.Control {
    id: control

    property var options: []
    property var selection
    property var title: option => String(option)
    property string segmentName

    signal activated(var value)

    // Each segment gets its option and this control: a delegate reads only its model data.
    readonly property var segments: {
        const list = []
        for (const option of control.options)
            list.push({ value: option, host: control })
        return list
    }
    readonly property int count: segments.length
    readonly property real segmentWidth: count > 0 ? (availableWidth - spacing * (count - 1)) / count : 0
    // Wide enough for the longest title in bold on every segment.
    readonly property real widestTitle: {
        let widest = 0
        for (const option of control.options)
            widest = Math.max(widest, metrics.advanceWidth(control.title(option)))
        return Math.ceil(widest)
    }

    component Segment: T.AbstractButton {
        id: segment

        required property var modelData
        readonly property bool selected: modelData.value === modelData.host.selection

        objectName: modelData.host.segmentName.length > 0 ? modelData.host.segmentName + "." + String(modelData.value) : ""
        width: modelData.host.segmentWidth
        height: CYControl.segmented
        focusPolicy: Qt.TabFocus
        text: modelData.host.title(modelData.value)

        Accessible.role: Accessible.PageTab
        Accessible.name: segment.text
        Accessible.selectable: true
        Accessible.selected: segment.selected

        onClicked: segment.modelData.host.activated(segment.modelData.value)

        contentItem: CYText {
            text: segment.text
            font: segment.selected ? CYFont.appFootnoteBold : CYFont.appFootnoteSemibold
            color: segment.selected ? CYColor.background : CYColor.inkSecondary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
            // Shrinks down to 80 % of its size, then is cut.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.ceil(13 * 0.8)
            elide: Text.ElideRight
        }

        background: Rectangle {
            radius: height / 2
            color: CYColor.ink
            opacity: segment.selected ? 1 : 0

            Behavior on opacity {
                NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
            }
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    padding: CYSpacing.xxs
    spacing: CYSpacing.xxs
    implicitWidth: count * (widestTitle + 24) + spacing * Math.max(0, count - 1) + leftPadding + rightPadding
    implicitHeight: CYControl.segmented + topPadding + bottomPadding
    Layout.fillWidth: true

    background: Rectangle {
        radius: height / 2
        color: CYColor.softFill
    }

    contentItem: Row {
        spacing: control.spacing

        Repeater {
            model: control.segments
            Segment {}
        }
    }

    FontMetrics {
        id: metrics
        font: CYFont.appFootnoteBold
    }
}
