import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The labelled field of the team screens: a small caption over a plain text field, both on a
// rounded surface. `title` is looked up by the caller, `prompt` shown as given; `mono` draws
// the typed text monospaced. Return in the field emits `submitted`.
//   CYInputField { title: qsTr("Tên nhóm"); prompt: qsTr("Ví dụ: …"); text: model.name
//       onEdited: value => model.name = value; onSubmitted: model.startCreate() }
Rectangle {
    id: box

    property string title
    property string prompt
    property string text
    property bool mono: false
    property alias field: input

    signal edited(string value)
    signal submitted

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 20
    radius: CYRadius.section
    color: CYColor.surface

    ColumnLayout {
        id: column
        x: 16
        y: 10
        width: box.width - 32
        spacing: CYSpacing.xxs

        CYText {
            objectName: "inputField.title"
            Layout.fillWidth: true
            text: box.title
            font: CYFont.appCaptionBold
            color: CYColor.inkSecondary
            elide: Text.ElideRight
        }

        TextInput {
            id: input
            Layout.fillWidth: true
            font: box.mono ? CYFont.monoBody : CYFont.appBodySemibold
            color: CYColor.ink
            selectionColor: CYColor.mint
            selectedTextColor: CYColor.onMint
            selectByMouse: true
            clip: true
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: box.title
            text: box.text
            onTextEdited: box.edited(input.text)
            onAccepted: box.submitted()

            CYPlaceholder {
                text: box.prompt
            }
        }
    }
}
