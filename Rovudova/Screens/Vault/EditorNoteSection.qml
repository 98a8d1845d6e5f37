import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The editor's note: 2 lines high when empty, growing with its text up to 6, then it
// scrolls. Return breaks the line here; it never saves the form.
ColumnLayout {
    id: section

    required property EditorIdentityModel model
    readonly property alias noteInput: noteEdit
    readonly property alias noteView: noteView
    // The height of one of its lines as laid out (an empty note has one).
    readonly property real lineHeight: noteEdit.implicitHeight / Math.max(1, noteEdit.lineCount)

    spacing: 8

    CYSection {
        title: qsTr("Ghi chú")
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: noteView.height + 2 * 14
        radius: CYRadius.card
        color: CYColor.surface

        Flickable {
            id: noteView
            objectName: "noteView"
            x: 14
            y: 14
            width: parent.width - 2 * 14
            height: Math.max(2 * section.lineHeight, Math.min(noteEdit.implicitHeight, 6 * section.lineHeight))
            contentWidth: width
            contentHeight: noteEdit.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            TextEdit {
                id: noteEdit
                objectName: "noteInput"
                width: noteView.width
                text: section.model.note
                font: CYFont.appBody
                color: CYColor.ink
                selectionColor: CYColor.mint
                selectedTextColor: CYColor.onMint
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                Accessible.name: qsTr("Ghi chú")
                onTextChanged: {
                    if (noteEdit.text !== section.model.note)
                        section.model.note = noteEdit.text
                }
                // The caret stays in view.
                onCursorRectangleChanged: {
                    const r = noteEdit.cursorRectangle
                    if (r.y < noteView.contentY)
                        noteView.contentY = r.y
                    else if (r.y + r.height > noteView.contentY + noteView.height)
                        noteView.contentY = r.y + r.height - noteView.height
                }

                CYPlaceholder {
                    text: qsTr("Dùng cho dự án nào, quyền gì…")
                }
            }
        }
    }
}
