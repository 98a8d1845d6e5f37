import QtQuick
import QtQuick.Templates as T

// A button that confirms its action for a moment: a click runs `onClicked` (the action) and,
// when `confirms` is true, shows the done state until `resetInterval` milliseconds after the
// latest click (a newer click restarts the wait, so only the newest one clears it). It draws
// nothing of its own: the label is the caller's, built from `done`.
//   CYCopyButton { id: copy; onClicked: …
//       contentItem: CYText { text: copy.done ? qsTr("…") : name } }
// (`confirms` stands for the Parts' `enabled`: on an item `enabled` already means that it
// takes clicks at all, and a disabled button runs nothing and never shows done.)
T.AbstractButton {
    id: control

    property bool confirms: true
    property bool done: false
    property int resetInterval: 1500

    // A click does not take the keyboard focus (Tab reaches it).
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.role: Accessible.Button
    Accessible.description: control.done ? qsTr("Đã chép") : ""

    onClicked: {
        if (!control.confirms)
            return
        control.done = true
        reset.restart()
    }

    Timer {
        id: reset
        interval: control.resetInterval
        onTriggered: control.done = false
    }
}
