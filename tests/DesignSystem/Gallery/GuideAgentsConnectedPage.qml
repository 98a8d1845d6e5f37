import QtQuick
import Rovudova.Gallery
import Rovudova.Screens.Agent

// The quick guide as its sheet shows it, 560 × 520, over the seeded vault.
PageFrame {
    title: "Hướng dẫn nhanh · 3 · Agent: hai app, rồi không app nào"

    Row {
        spacing: 24

        QuickGuideContent {
            width: 560
            height: 520
            transitionDuration: 0
            model: GalleryVaults.guide("two", 2)
        }
        QuickGuideContent {
            width: 560
            height: 520
            transitionDuration: 0
            model: GalleryVaults.guide("empty", 2)
        }
    }
}
