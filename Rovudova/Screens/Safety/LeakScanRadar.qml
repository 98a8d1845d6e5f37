import QtQuick
import Rovudova.Design
import Rovudova.Screens.Safety

// The radar of the leak-scan panel: the painted layers (ScanRadar), and in the centre the
// percentage while a manual run goes, else a check mark or, with an alert, an exclamation
// mark. Its frames run only while scanning, at most 60 a second.
//   LeakScanRadar { scanning: …; progress: …; alert: …; size: 118 }
Item {
    id: radar

    property bool scanning: false
    property real progress: 0
    property bool alert: false
    property real size: 118
    // The number shown: the progress in whole percent, cut toward zero.
    readonly property int percent: Math.trunc(radar.progress * 100)
    readonly property color tint: radar.alert && !radar.scanning ? CYColor.danger : CYColor.mint
    property alias painter: layers

    implicitWidth: radar.size
    implicitHeight: radar.size
    Accessible.role: Accessible.Graphic
    Accessible.name: radar.scanning ? L10n.fill(qsTr("Đang quét %lld phần trăm"), [radar.percent])
                                    : radar.alert ? qsTr("Có key bị lộ") : qsTr("An toàn")

    ScanRadar {
        id: layers
        anchors.centerIn: parent
        width: radar.size
        height: radar.size
        scanning: radar.scanning
        alert: radar.alert
        mint: CYColor.mint
        danger: CYColor.danger
        softFill: CYColor.softFill
        progress: radar.progress
        // The arc eases to a new progress.
        Behavior on progress {
            NumberAnimation {
                duration: 350
                easing.type: Easing.OutQuad
            }
        }
    }

    FrameAnimation {
        running: radar.scanning && radar.visible
        onTriggered: layers.advance()
    }

    Column {
        objectName: "radar.percent"
        anchors.centerIn: parent
        visible: radar.scanning
        spacing: 0

        CYText {
            objectName: "radar.number"
            anchors.horizontalCenter: parent.horizontalCenter
            text: radar.percent
            font: CYFont.display(Math.round(radar.size * 0.22), Font.Bold) // one-off: sized to the radar
            color: CYColor.ink
        }
        CYText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "%"
            font: CYFont.appText(Math.round(radar.size * 0.08), Font.Bold) // one-off: sized to the radar
            color: CYColor.ink
            opacity: 0.7
        }
    }

    CYIcon {
        objectName: "radar.rest"
        anchors.centerIn: parent
        visible: !radar.scanning
        name: radar.alert ? "exclamationmark" : "checkmark"
        size: radar.size * 0.2
        color: radar.tint
    }
}
