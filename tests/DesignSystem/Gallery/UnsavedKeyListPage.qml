import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The unsaved-key list with a key from each origin: an agent's history (a long location cut in
// its middle), a downloaded file (its name only), an agent over MCP, the clipboard, and a key
// without a provider (its kind's label and letter).
PageFrame {
    title: "Unsaved-key list"

    UnsavedKeyList {
        width: 520
        model: GalleryVaults.unsavedKeys()
    }
}
