import QtQuick
import Rovudova.Design

// A one-line input of the editor that shows what the model stores: every edit asks for a
// change with edited(text), and the input shows the stored text at once, also when the model
// kept another text than the typed one (a filter) or none changed. With `filter` (the model's
// filter as a function) the caret goes where the filtered text of what lay before it ends.
//   EditorTextInput { text: vm.envNameText; filter: t => vm.sanitizeEnvName(t)
//       onEdited: text => vm.envNameText = text }
TextInput {
    id: field

    // The placeholder, shown as given.
    property string placeholder
    // What the model stores.
    property string stored
    property var filter: null

    signal edited(string text)

    color: CYColor.ink
    selectionColor: CYColor.mint
    selectedTextColor: CYColor.onMint
    clip: true
    selectByMouse: true
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    text: field.stored
    onTextEdited: {
        const before = field.text.slice(0, field.cursorPosition)
        field.edited(field.text)
        if (field.text !== field.stored)
            field.text = Qt.binding(() => field.stored)
        if (field.filter)
            field.cursorPosition = Math.min(field.filter(before).length, field.text.length)
    }

    CYPlaceholder {
        text: field.placeholder
        horizontalAlignment: field.horizontalAlignment
    }
}
