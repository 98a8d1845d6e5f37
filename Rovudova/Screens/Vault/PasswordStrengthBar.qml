import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// How hard `password` is to guess: four capsules that fill with the level's colour (weak one,
// fair two, good three, strong four) and "<level> · ~<bits> bit", the bits cut to a whole
// number. Rated again at every change of the password.
//   PasswordStrengthBar { password: generator.value; Layout.fillWidth: true }
RowLayout {
    id: bar

    property string password
    // { level: 0…3, bits }; the rating of `password` unless given.
    property var estimate: PasswordRating.estimate(password)

    readonly property int level: estimate.level
    readonly property int bits: Math.trunc(estimate.bits)
    readonly property color levelColor: {
        switch (bar.level) {
        case 0: return CYColor.danger
        case 1: return CYColor.amber
        case 2: return "#7FD1AE" // fixed colour: good
        default: return "#2FBF8A" // fixed colour: strong
        }
    }
    readonly property string levelName: {
        switch (bar.level) {
        case 0: return qsTr("Yếu")
        case 1: return qsTr("Tạm")
        case 2: return qsTr("Khá")
        default: return qsTr("Mạnh")
        }
    }
    // Each capsule gets its index and this bar: a delegate reads only its model data.
    readonly property var capsules: [{ index: 0, host: bar }, { index: 1, host: bar }, { index: 2, host: bar },
        { index: 3, host: bar }]

    spacing: CYSpacing.sm

    RowLayout {
        spacing: CYSpacing.xxs
        Layout.fillWidth: true

        Repeater {
            model: bar.capsules

            Rectangle {
                required property var modelData
                readonly property bool filled: modelData.index <= modelData.host.level

                objectName: "capsule" + modelData.index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 6
                radius: height / 2
                color: filled ? modelData.host.levelColor : CYColor.softFill

                Behavior on color {
                    ColorAnimation { duration: 200; easing.type: Easing.OutCubic }
                }
            }
        }
    }

    CYText {
        objectName: "strengthLabel"
        text: L10n.fill(qsTr("%@ · ~%lld bit"), [bar.levelName, bar.bits])
        font: CYFont.appCaptionBold
        color: bar.level === 0 ? CYColor.dangerText : CYColor.ink
    }
}
