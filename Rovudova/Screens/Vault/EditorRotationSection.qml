import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The editor's rotation reminder (none or one of the periods) and the expiry switch with its
// date.
ColumnLayout {
    id: section

    required property EditorDatesModel model

    spacing: 8

    CYSection {
        title: qsTr("Nhắc rotate")
    }

    CYSegmented {
        objectName: "rotationControl"
        options: section.model.rotationChoices
        selection: section.model.rotateEveryDays
        // Read again when the language changes.
        title: {
            const options = section.model.rotationOptions
            return days => {
                const found = options.find(option => option.value === days)
                return found ? found.title : String(days)
            }
        }
        onActivated: value => section.model.rotateEveryDays = value
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        Layout.topMargin: 4

        CYCheckBox {
            objectName: "expiryToggle"
            text: qsTr("Key có ngày hết hạn")
            font: CYFont.appCalloutSemibold
            checked: section.model.hasExpiry
            onActivated: value => section.model.hasExpiry = value
        }

        // Fades in when the switch turns on and out when it turns off, taking its place in the
        // row only while it shows.
        CYDateField {
            objectName: "expiryDateField"
            opacity: section.model.hasExpiry ? 1 : 0
            visible: section.model.hasExpiry || opacity > 0
            Behavior on opacity {
                NumberAnimation { duration: 250; easing.type: Easing.InOutQuad }
            }
            date: section.model.expiryDate
            onActivated: value => section.model.expiryDate = value
        }
    }
}
