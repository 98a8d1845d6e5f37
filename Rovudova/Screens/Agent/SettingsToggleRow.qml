import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// A setting that is on or off: its title (and a subtitle when given) beside a switch, 12
// pixels above and below. The value is the caller's: the switch shows `checked` and asks for
// the other value with activated(value). `switchName` names the switch for tests.
//   SettingsToggleRow { title: qsTr("Xoá clipboard sau khi lưu"); checked: model.clearAfterQuickSave
//       onActivated: value => model.setClearAfterQuickSave(value) }
RowLayout {
    id: row

    property string title
    property string subtitle // empty: none
    property bool checked
    property string switchName

    signal activated(bool value)

    Layout.fillWidth: true
    Layout.topMargin: CYSpacing.lg
    Layout.bottomMargin: CYSpacing.lg
    spacing: CYSpacing.lg

    // Both at the top: a row first laid out narrow, with its title wrapped over several lines,
    // kept a centred switch at the height of that first layout once the title fitted one line.
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        Layout.rightMargin: CYSpacing.sm
        spacing: CYSpacing.xxxs

        CYText {
            Layout.fillWidth: true
            text: row.title
            font: CYFont.appCalloutSemibold
            wrapMode: Text.Wrap
        }
        CYText {
            Layout.fillWidth: true
            visible: row.subtitle.length > 0
            text: row.subtitle
            font: CYFont.appCaption
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
        }
    }

    CYSwitch {
        Layout.alignment: Qt.AlignTop
        objectName: row.switchName
        Accessible.name: row.title
        checked: row.checked
        onActivated: value => row.activated(value)
    }
}
