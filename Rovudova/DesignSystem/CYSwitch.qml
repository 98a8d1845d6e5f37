import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// An on/off switch without a visible label (give it an accessible name), its track tinted mint
// when on. The value is the caller's: the switch shows `checked` and a click (or Space) asks
// for the other value with activated(value); the caller writes its store, which flows back
// through the binding.
//   CYSwitch { Accessible.name: qsTr("Cầu nối"); checked: vm.bridgeOn
//       onActivated: value => vm.setBridgeOn(value) }
T.AbstractButton {
    id: control

    signal activated(bool value)

    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: 40
    implicitHeight: CYControl.toggle
    opacity: enabled ? 1 : 0.4

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: control.checked

    onClicked: control.activated(!control.checked)

    // The line-coloured track, the mint fill fading in over it, the knob. (A colour animation
    // would also run on a change of theme.)
    background: Rectangle {
        objectName: "track"
        implicitWidth: 40
        implicitHeight: CYControl.toggle
        radius: height / 2
        color: CYColor.line

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: CYColor.mint
            opacity: control.checked ? 1 : 0

            Behavior on opacity {
                NumberAnimation { duration: 150 }
            }
        }
    }

    contentItem: Item {
        Rectangle {
            objectName: "knob"
            width: control.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? control.width - width - 2 : 2
            color: "white" // fixed colour: the knob is white in both appearances
            border.width: 0.5
            border.color: CYColor.line

            Behavior on x {
                NumberAnimation { duration: 150 }
            }
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
