import QtQuick
import Rovudova.Gallery
import Rovudova.Screens.Agent

// The guide's two diagrams alone: where keys live, and how agents reach them (the second node
// with this computer's way of approving, and with a longer one that wraps).
PageFrame {
    title: "Hướng dẫn nhanh · sơ đồ"

    StorageDiagram {}

    MCPDiagram {
        proofSubtitle: GalleryVaults.guide("none", 2).toolSubtitle
    }

    MCPDiagram {
        proofSubtitle: "Mật khẩu máy tính hoặc vân tay · che giá trị"
    }
}
