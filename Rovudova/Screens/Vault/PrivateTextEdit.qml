import QtQuick

// A text edit for a secret shown in clear that never publishes it to the X11 primary
// selection, which every program may read, unmarked, and which nobody clears: it selects
// through its own pointer and key handling instead of the text control's, which would
// publish. The plain moves of the caret stay the control's.
// Return asks for the form's default action with submitted() while `submitsOnReturn` holds;
// otherwise it breaks the line.
//   PrivateTextEdit { text: row.value; submitsOnReturn: true; onSubmitted: form.save() }
TextEdit {
    id: edit

    property bool submitsOnReturn: true

    signal submitted()

    // Moves the caret to `position`, keeping the selection's other end.
    function extendTo(position: int) {
        edit.moveCursorSelection(Math.max(0, Math.min(position, edit.length)), TextEdit.SelectCharacters)
    }
    function lineEdge(end: bool): int {
        const r = edit.cursorRectangle
        return edit.positionAt(end ? edit.width : 0, r.y + r.height / 2)
    }
    function wordEdge(forward: bool): int {
        const text = edit.text
        let p = edit.cursorPosition
        const isWord = c => /[\p{L}\p{N}_]/u.test(c)
        if (forward) {
            while (p < text.length && !isWord(text[p]))
                ++p
            while (p < text.length && isWord(text[p]))
                ++p
        } else {
            while (p > 0 && !isWord(text[p - 1]))
                --p
            while (p > 0 && isWord(text[p - 1]))
                --p
        }
        return p
    }

    // The pointer's selection is the edit's own; the keyboard's too, for every key that
    // extends it (below).
    selectByMouse: false
    selectByKeyboard: true
    persistentSelection: false
    // A secret: nothing learns from it, nothing completes it.
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase

    Keys.onPressed: event => {
        const t = edit
        if (event.matches(StandardKey.SelectAll)) {
            t.selectAll()
        } else if (event.matches(StandardKey.SelectNextChar)) {
            t.extendTo(t.cursorPosition + 1)
        } else if (event.matches(StandardKey.SelectPreviousChar)) {
            t.extendTo(t.cursorPosition - 1)
        } else if (event.matches(StandardKey.SelectNextWord)) {
            t.extendTo(t.wordEdge(true))
        } else if (event.matches(StandardKey.SelectPreviousWord)) {
            t.extendTo(t.wordEdge(false))
        } else if (event.matches(StandardKey.SelectStartOfLine)) {
            t.extendTo(t.lineEdge(false))
        } else if (event.matches(StandardKey.SelectEndOfLine)) {
            t.extendTo(t.lineEdge(true))
        } else if (event.matches(StandardKey.SelectStartOfDocument)) {
            t.extendTo(0)
        } else if (event.matches(StandardKey.SelectEndOfDocument)) {
            t.extendTo(t.length)
        } else if (event.matches(StandardKey.SelectNextLine) || event.matches(StandardKey.SelectPreviousLine)) {
            const r = t.cursorRectangle
            const down = event.matches(StandardKey.SelectNextLine)
            t.extendTo(t.positionAt(r.x, down ? r.y + r.height * 1.5 : r.y - r.height / 2))
        } else if (event.modifiers & Qt.ShiftModifier) {
            // The same keys as they come from the keypad (with Num Lock off), which the
            // standard keys do not match.
            const word = event.modifiers & Qt.ControlModifier
            switch (event.key) {
            case Qt.Key_Left: t.extendTo(word ? t.wordEdge(false) : t.cursorPosition - 1); break
            case Qt.Key_Right: t.extendTo(word ? t.wordEdge(true) : t.cursorPosition + 1); break
            case Qt.Key_Home: t.extendTo(word ? 0 : t.lineEdge(false)); break
            case Qt.Key_End: t.extendTo(word ? t.length : t.lineEdge(true)); break
            case Qt.Key_PageUp: t.extendTo(0); break
            case Qt.Key_PageDown: t.extendTo(t.length); break
            case Qt.Key_Up:
            case Qt.Key_Down: {
                const r = t.cursorRectangle
                t.extendTo(t.positionAt(r.x, event.key === Qt.Key_Down ? r.y + r.height * 1.5 : r.y - r.height / 2))
                break
            }
            default:
                event.accepted = false
                return
            }
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && t.submitsOnReturn) {
            t.submitted()
        } else {
            event.accepted = false
            return
        }
        event.accepted = true
    }

    // The pointer's selection: press, drag, Shift+press, double press.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.IBeamCursor
        onPressed: mouse => {
            edit.forceActiveFocus()
            const p = edit.positionAt(mouse.x, mouse.y)
            if (mouse.modifiers & Qt.ShiftModifier)
                edit.extendTo(p)
            else
                edit.cursorPosition = p
        }
        onPositionChanged: mouse => {
            if (pressed)
                edit.extendTo(edit.positionAt(mouse.x, mouse.y))
        }
        // The word by hand: the control's own word selection may publish it.
        onDoubleClicked: mouse => {
            edit.cursorPosition = edit.positionAt(mouse.x, mouse.y)
            const start = edit.wordEdge(false)
            edit.select(start, edit.wordEdge(true))
        }
    }
}
