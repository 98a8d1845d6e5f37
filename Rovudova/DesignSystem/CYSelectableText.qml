import QtQuick
import Rovudova.Design

// Text the user may select and copy with the pointer, read only and always plain, like
// CYText (what it shows may come from outside). Defaults: appBody in ink, wrapped.
TextEdit {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font: CYFont.appBody
    color: CYColor.ink
    selectionColor: CYColor.mint
    selectedTextColor: CYColor.onMint
}
