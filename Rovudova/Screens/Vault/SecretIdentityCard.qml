import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The editor's identity card: the display name, the environment name (filtered as it is
// typed, the caret staying after what was typed) and the service. An edit of either name
// marks it as the user's, so that recognition leaves it alone from then on.
Rectangle {
    id: card

    required property EditorIdentityModel model

    implicitHeight: rows.implicitHeight
    radius: CYRadius.section
    color: CYColor.surface

    // A caption over a one-line input. The placeholder is an example, shown as written.
    component LabeledInput: ColumnLayout {
        id: labeled

        property string title
        property string placeholder
        property bool monospaced: false
        property alias inputName: field.objectName
        // What the input shows; every edit asks for a change with edited(text).
        property string text
        // The store's filter, if it keeps another text than the typed one: the caret goes
        // where the filtered text of what lay before it ends.
        property var filter: null

        signal edited(string text)

        spacing: CYSpacing.xxs
        Layout.fillWidth: true
        Layout.topMargin: CYSpacing.md
        Layout.bottomMargin: CYSpacing.md

        CYText {
            text: labeled.title
            font: CYFont.appCaptionBold
            color: CYColor.inkSecondary
        }

        EditorTextInput {
            id: field
            Layout.fillWidth: true
            font: labeled.monospaced ? CYFont.monoBody : CYFont.appBodySemibold
            placeholder: labeled.placeholder
            stored: labeled.text
            filter: labeled.filter
            Accessible.name: labeled.title
            onEdited: text => labeled.edited(text)
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: CYColor.softFill
    }

    ColumnLayout {
        id: rows
        x: 16
        width: parent.width - 2 * 16
        spacing: 0

        LabeledInput {
            objectName: "nameRow"
            title: qsTr("Tên hiển thị")
            placeholder: "OpenAI — dự án Quarrytop" // an example, not translated
            inputName: "nameInput"
            text: card.model.nameText
            onEdited: text => card.model.nameText = text
        }

        Divider {}

        LabeledInput {
            objectName: "envRow"
            title: qsTr("Tên biến môi trường")
            placeholder: "OPENAI_API_KEY" // an example, not translated
            monospaced: true
            inputName: "envNameInput"
            text: card.model.envNameText
            filter: text => card.model.sanitizeEnvName(text)
            onEdited: text => card.model.envNameText = text
        }

        Divider {}

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 50

            CYText {
                text: qsTr("Dịch vụ")
                font: CYFont.appCalloutSemibold
            }

            Item {
                Layout.fillWidth: true
            }

            CYSelect {
                objectName: "serviceSelect"
                options: card.model.serviceOptions
                selection: card.model.service
                onActivated: value => card.model.service = value
            }
        }
    }
}
