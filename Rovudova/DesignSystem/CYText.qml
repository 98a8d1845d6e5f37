import QtQuick
import Rovudova.Design

// The one text item of every component and screen. It is always plain text: key names, notes,
// labels and team names come from outside (other users, scanned files), and a text read as
// markup could restyle itself or load the images it names. Defaults: appBody in ink.
Text {
    textFormat: Text.PlainText
    font: CYFont.appBody
    color: CYColor.ink
}
