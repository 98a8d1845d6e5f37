import QtQuick
import Rovudova.Gallery
import Rovudova.Screens.Agent

// The quick guide as its sheet shows it, 560 × 520, over the seeded vault.
PageFrame {
    title: "Hướng dẫn nhanh · 6 · Mật khẩu (trang cuối)"

    Row {
        spacing: 24

        QuickGuideContent {
            width: 560
            height: 520
            transitionDuration: 0
            model: GalleryVaults.guide("none", 5)
        }
    }
}
