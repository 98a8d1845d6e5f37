import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Safety

// The disk card: a normal reading, a low one (less than 15 GB free) and none yet.
PageFrame {
    title: "Disk card"

    DiskCard {
        width: 440
        model: GalleryVaults.diskCard("normal")
    }
    DiskCard {
        width: 440
        model: GalleryVaults.diskCard("low")
    }
    DiskCard {
        width: 440
        model: GalleryVaults.diskCard("none")
    }
}
